#pragma once
// A program's own setup file that is there but cannot be read (no right to
// read it, a folder in its place, a read error): the program starts with its
// defaults and never writes over the file, and says so once, as it reads it.
class TIniFile;

// Shows the notice when Ini's file could not be read; true when it did.
bool TellUnreadableSetup(const TIniFile& Ini);
