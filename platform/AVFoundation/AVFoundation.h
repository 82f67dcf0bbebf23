#pragma once
// The audio part of the platform's media framework: players and the audio session.

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioSession.h"
