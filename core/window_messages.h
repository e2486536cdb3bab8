// Registered window messages shared by the programs, and the broadcasts built on them.
#pragma once

#include "platform/types.h"

extern UINT m_NB_Msg_Update_Started;
extern UINT m_NB_Msg_Updating;
extern UINT m_NB_Msg_Update_Finished;
extern UINT m_NB_Msg_HomeForecastUpdated;
extern UINT m_NB_Msg_ReloadWeatherData;
extern UINT m_NB_Msg_ShutdownNow;
extern UINT m_NB_Msg_AbortDownload;
extern UINT m_NB_Msg_Options_Changed;
extern UINT m_NB_Msg_Default_Location_Changed;
extern UINT m_NB_Msg_Location_Changed;
extern UINT m_NB_Msg_Device_Wakeup;
extern UINT m_NB_Msg_RedrawAllViews;
extern UINT m_BX_Msg_LocationAndSelectedTabChanged;
extern UINT m_BX_Msg_LocationAndSkinChanged;
extern UINT m_NB_Msg_GPSPositionUpdate;
extern UINT m_NB_Msg_NotifyAlertsHaveBeenUpdated;
extern UINT m_NB_Msg_UnloadDLLResources;

// Registers every name whose id is still 0 (nbwake: only the fourteen "Nimbrel ..." names).
void RegisterNimbrelMessages();
// Registers, posts to HWND_BROADCAST when the id is not 0, then Sleep(0).
void BroadcastNimbrelMessage(const UINT& messageId, WPARAM wParam, LPARAM lParam);

void BroadcastUpdateProcessStarted();
void Signal_Unload_DLL_Resources();
// Abort broadcast, stops every process named by a ProcID_ value, then Update Finished and
// Reload (-1).
void Signal_AbortDownload();

// For tests: every id back to 0.
void ResetNimbrelMessagesForTest();
