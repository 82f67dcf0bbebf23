#include "media/SAFileMediaModel.h"
