#pragma once
// The platform's media framework, as far as the application uses it: players, the recorder and the audio session,
// capture authorisation, media assets and still images of their video.

#include "AVFoundation/AVAsset.h"
#include "AVFoundation/AVAssetImageGenerator.h"
#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioRecorder.h"
#include "AVFoundation/AVAudioSession.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "AVFoundation/CMTime.h"
