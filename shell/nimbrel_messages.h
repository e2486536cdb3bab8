// What "Nimbrel Shutdown Now" does: by default it waits a second and ends the process at once,
// without saving the view states. Tests put in their own action; null puts the default back.
#pragma once

using ShutdownNowAction = void (*)();
void SetShutdownNowAction(ShutdownNowAction action);
