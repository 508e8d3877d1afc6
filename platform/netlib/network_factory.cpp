/*
 * Creates the ENet client and server on the heap and returns them as interfaces, so that callers
 * need not include the ENet classes; deleting null does nothing.
 */
#include "platform/netlib/network_factory.h"

#include "platform/netlib/enet_client.h"
#include "platform/netlib/enet_server.h"

namespace netlib {

namespace NetworkFactory {

ClientInterface* GetClientInterface(const Settings& settings)
{
    return new EnetClient(settings);
}

void DestroyClientInterface(ClientInterface* client)
{
    delete client;
}

ServerInterface* GetServerInterface(const Settings& settings)
{
    return new EnetServer(settings);
}

void DestroyServerInterface(ServerInterface* server)
{
    delete server;
}

}  // namespace NetworkFactory

}  // namespace netlib
