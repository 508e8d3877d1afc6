/*
 * Callers own what a Get function returns, a new object at each call, until they pass it to the
 * matching Destroy function.
 */
#pragma once

#include "platform/netlib/client_interface.h"
#include "platform/netlib/server_interface.h"
#include "platform/netlib/settings.h"

namespace netlib {

namespace NetworkFactory {

ClientInterface* GetClientInterface(const Settings& settings = DefaultSettings());
void DestroyClientInterface(ClientInterface* client);
ServerInterface* GetServerInterface(const Settings& settings = DefaultSettings());
void DestroyServerInterface(ServerInterface* server);

}  // namespace NetworkFactory

}  // namespace netlib
