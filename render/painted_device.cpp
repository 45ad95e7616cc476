/*
 * Matches the exact dynamic type, so null or a further derived class gives false.
 */
#include "render/painted_device.h"

#include <typeinfo>

#include "platform/device_context_painter.h"

bool painted_device(const lorv::DeviceContext* dc)
{
    return dc && (typeid(*dc) == typeid(lorv::ImageDeviceContext) || typeid(*dc) == typeid(lorv::PaintDeviceContext));
}
