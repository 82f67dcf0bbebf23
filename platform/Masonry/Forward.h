#pragma once
// The Masonry classes that headers name without needing their definitions.

class MASConstraint;
