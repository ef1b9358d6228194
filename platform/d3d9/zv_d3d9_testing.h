// What tests see inside the Direct3D 9 layer: switches that make its calls
// fail (device loss and refused set-up never happen by themselves), the device
// types tried, and the live objects of each kind. Only tests include this.
#pragma once

#include <vector>

struct zv_D3DTestSwitches
{
    bool failCreate = false;      // Direct3DCreate9 returns null
    bool failDisplayMode = false; // GetAdapterDisplayMode fails
    int failPresents = 0;         // the next n Presents fail (device lost)
    bool failSwapChain = false;   // CreateAdditionalSwapChain fails
    bool failTexture = false;     // D3DXCreateTexture fails
    // CreateDevice fails for these (type, vertex processing) pairs: bit
    // 0 HAL hardware, 1 HAL software, 2 REF software.
    unsigned int failDevices = 0;
};
zv_D3DTestSwitches& zv_D3DTests();
// Every CreateDevice attempt since the last clear, as bits of failDevices.
std::vector<int>& zv_D3DDeviceAttempts();
// Live objects of each kind (devices, swap chains, textures).
int zv_D3DLiveDevices();
int zv_D3DLiveSwapChains();
int zv_D3DLiveTextures();
