// Whether a loading archive still holds a number of bytes: answered from the archive's
// read buffer when the bytes lie there, so that the file's size is asked only for a count
// that reaches past it (the snapshot of a step reads thousands of small counts).
#pragma once

class CArchive;

bool zk_archive_holds(CArchive& ar, unsigned long long bytes);
