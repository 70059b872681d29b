#pragma once
// The door I/O layer: the only way the door reaches the caller and the console.

#include "doorio/colors.h"
#include "doorio/door_layer.h"
#include "doorio/drop_files.h"
#include "doorio/gateway.h"
#include "doorio/input.h"
#include "doorio/output.h"
#include "doorio/sysop_keys.h"
#include "doorio/time_keeping.h"
