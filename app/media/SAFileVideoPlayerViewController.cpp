#include "media/SAFileVideoPlayerViewController.h"
