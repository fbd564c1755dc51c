#pragma once

class QFileDevice;

// Locks the open file against every other process's lock for as long as it stays open, without
// waiting; false when another process holds it or the file cannot be locked. The system drops the
// lock of a process that ends, however it ends.
bool tryLockExclusively(QFileDevice& file);
