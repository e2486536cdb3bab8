// Everything of the ipc layer that code above the platform calls.
#pragma once

#include "platform/ipc/message.h"
#include "platform/ipc/process.h"
#include "platform/ipc/runtime_dir.h"
#include "platform/ipc/sync.h"
#include "platform/ipc/thread.h"
#include "platform/ipc/window.h"
