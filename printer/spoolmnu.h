// SPOOLMNU: the Print Spooler menu of the printer utility and the calls through which it talks
// to the resident DOS print spooler (multiplex interrupt 2Fh, AH = 01h).
#pragma once
#include <cstdint>
#include <string>

namespace kvy {

// ---- The menu's operations, one per item ----
void SpoolAdd();
void SpoolCheck();
void SpoolDelete();
void SpoolFlush();
void SpoolList();
void SpoolStart();
void SpoolSuspend();

// ---- The spooler calls: -1 for success, 0 for failure unless said otherwise ----

// -1 when the spooler is resident.
int16_t PrintInstalled();
// Queues a file. An empty name, or one of 64 characters or more that the spooler's name buffer
// cannot hold, gives 0 without asking the spooler.
int16_t PrintSubmitFile(const std::string& name);
// Removes the queued files pattern matches (wildcards allowed); the same limits as a submit.
int16_t PrintRemoveFile(const std::string& pattern);
int16_t PrintCancelAll();
// Freezes the queue and starts a walk over its names; 0 on success, else the spooler's error
// code. The queue is held by this program from then on.
int16_t PrintFreezeStatus();
// The next queued name into name (at least 64 characters, blank-filled); 0 once the walk is
// over, with name blank.
int16_t PrintQueueNext(std::string& name);
// Releases the queue only if this program holds it.
int16_t PrintRelease();
// Releases the queue whoever froze it (an earlier run, another program).
int16_t PrintResume();

}  // namespace kvy
