// The Win32-shaped API of our Windows 95 platform layer. System code includes this and nothing of w95/sim.
#pragma once

#include "w95/comdlg/comdlg.h"
#include "w95/device/device.h"
#include "w95/errors.h"
#include "w95/fs/fs.h"
#include "w95/kernel/critical_section.h"
#include "w95/kernel/exceptions.h"
#include "w95/kernel/kernel.h"
#include "w95/mpr/mpr.h"
#include "w95/registry/registry.h"
#include "w95/text/text.h"
#include "w95/types.h"
#include "w95/user/commctrl.h"
#include "w95/user/dialogs.h"
#include "w95/user/menus.h"
#include "w95/user/user.h"
