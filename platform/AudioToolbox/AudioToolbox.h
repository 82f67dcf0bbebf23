#pragma once
// The system sound services of the platform's audio toolbox.

#include "AudioToolbox/AudioServices.h"
