#include "media/SAFileMediaSectionModel.h"
