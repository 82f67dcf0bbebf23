#pragma once
// The platform's media framework, as far as the application uses it: players, the audio session and
// the capture permission.

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioSession.h"
#include "AVFoundation/AVCaptureDevice.h"
