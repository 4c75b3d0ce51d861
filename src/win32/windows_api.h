#pragma once
// <windows.h> for every file of this folder, after the platform interfaces: Windows
// defines the SPI_ names as macros, and the interfaces declare them as constants first.

#include "platform/system_parameters.h"

#include <windows.h>
