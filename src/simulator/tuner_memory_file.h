#pragma once
// Tuner memory files (".mem"), both versions: the first a single 520-byte record,
// the second a sequence of 812-byte typed records.
#include "simulator/tuner_description.h"
#include <QString>

inline constexpr int32_t kMemFileNotFound = 95;
inline constexpr int32_t kMemFileInvalid = 96;

// Expands a packed coefficient set of the first version (133 bytes: NH, degrees of
// rows 1..4, four Doubles per row). False when NH > 4 or a degree > 3.
bool UnpackPoleTable(const Byte* Packed, TMdlParSet& S);

// Loads the file into D: 0 on success (also for an unknown version, which loads
// nothing), 95 when it cannot be opened, 96 when it is invalid. The file is parsed
// into a copy; D changes only when the whole file is valid. Version tells which
// version the header named (0 when unknown). A successful load of version 1 or 2
// resets UserMax_mm to -1; the caller then recomputes the derived data. Why (when
// given) is set to the operating system's reason when the file is there but could
// not be read (opened or read to its end), and cleared otherwise. The records of
// the second version are read one at a time.
int32_t LoadTunerMemFile(TTunerDescr& D, const QString& Path, int32_t& Version, QString* Why = nullptr);

// True when every motor value lies in the range that the setup reader accepts and
// both coefficient sets fit their tables.
bool TunerDescrUsable(const TTunerDescr& D);

// LoadTunerMemFile with the error box of a failure: the code's text, ": " and the path;
// for a file that is there but cannot be read, the reason on a line after them.
int32_t LoadTunerMemFileReport(TTunerDescr& D, const QString& Path, int32_t& Version);
