#pragma once
// Whether a device is one of ours that paints pixels with our fonts: an image
// or a paint device, not the recording one of the tests, which measures its
// own way and notes every call.
namespace lorv {
class DeviceContext;
}

bool painted_device(const lorv::DeviceContext* dc);
