#pragma once
// The MBProgressHUD classes that headers name without needing their definitions.

class MBProgressHUD;
