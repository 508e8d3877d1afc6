/*
 * Holds the installed input source as an unowned pointer, so whoever installs a source must keep
 * it alive until it is replaced.
 */
#include "platform/dinput/device_source.h"

#include "platform/dinput/sdl_device_source.h"

namespace dinput {
namespace {

DeviceSource* g_installed = nullptr;

}  // namespace

DeviceSource* SetDeviceSource(DeviceSource* source)
{
    DeviceSource* previous = g_installed;
    g_installed = source;
    return previous;
}

DeviceSource& CurrentDeviceSource()
{
    return g_installed ? *g_installed : SdlDeviceSource();
}

}  // namespace dinput
