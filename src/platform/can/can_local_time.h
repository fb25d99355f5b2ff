#pragma once
// Qt's virtual CAN bus stamps every frame it receives with the local time, and
// with TZ unset glibc checks /etc/localtime (a stat of the file) at every such
// conversion: thousands of times a second on a busy bus. With TZ set to
// ":/etc/localtime" the zone file is read once and the local time is the same;
// a change of the machine's zone (not of daylight saving time, which the file
// holds) is then seen only after a restart.

// Sets TZ to ":/etc/localtime" when it is unset; a TZ of the user's own is kept.
// Call first thing in main(), before any thread runs (setenv is not thread-safe).
// True when it set TZ.
bool ReadLocalTimeZoneOnce();
