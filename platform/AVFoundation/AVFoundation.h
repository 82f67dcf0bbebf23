#pragma once
// The platform's media framework as far as the application uses it: sound players, the audio session
// and media assets.

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAsset.h"
#include "AVFoundation/AVAudioSession.h"
