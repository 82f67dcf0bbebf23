#pragma once
// The desktop host's types that headers name without needing their definitions.

struct HostOptions;
class HostScript;
