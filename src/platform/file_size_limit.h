#pragma once
// A write past the process's file-size limit (ulimit -f) raises SIGXFSZ, whose
// default action ends the program with nothing saved and no word. Ignored, the
// write fails with EFBIG instead, and every save meets it as it meets a full
// disk: the old file stays and the reason is shown.
void IgnoreFileSizeSignal();
