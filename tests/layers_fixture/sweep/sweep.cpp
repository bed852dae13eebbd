#include "w95/kernel/kernel_state.h"
#include "w95/types.h"
#include "w95/windows.h"
