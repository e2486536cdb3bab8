// The alert popup: the notification event to show (weatherdata/notification_event.h) rendered as
// a banner over the top of the view area, recomputed at every paint. The first key, tap or "Next"
// while a banner shows dismisses it: its event is deleted, and the next paint shows the next one.
// UI thread.
#pragma once

#include "platform/types.h"
#include "weatherdata/notification_event.h"

class TMyHdc;

// The banner being shown, null when none.
extern TMyHdc* g_alertPopupBitmap;
// The banner shown before it, kept until the next change so the picture on screen stays valid.
extern TMyHdc* g_prevAlertPopupBitmap;
// The id of the event shown, -1 when none.
extern int g_alertEventId;

// Chooses the event to show, renders its banner and replaces the main window's touch regions by
// one region over the whole view area that carries the event's action.
void ShowNextAlertPopup(HDC dc, const RECT& viewRect);
// A new banner for the event with this id among the slots, as wide as the view area less its
// margins; null when there is no such event or the bitmap cannot be made. The caller owns it.
TMyHdc* RenderEventBanner(CNotificationSlots& events, HDC dc, const RECT& viewRect, int id);
// Where the banner goes in the view area.
POINT AlertPopupOrigin(const RECT& viewRect);
// A banner shows and the platform's notifications do not take the events.
bool AlertPopupShown();
// When a banner shows: deletes its event, keeps the banner as the previous one and invalidates the
// window; true then (the key, tap or command did nothing else).
bool DismissAlertPopup(HWND window);
void FreeAlertPopupBitmaps();
