#include "media/SAFileImagePreviewViewController.h"
