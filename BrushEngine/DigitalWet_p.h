// Row access of the wet layer shared by its record and its diffusion.
#pragma once

class IPictureDatabase;
class picture;

namespace DigitalWetRows
{
// A row segment of d with edge replication: the row clamped to the
// picture, entries before column 0 and from the width on repeating the
// first and last pixel read. Zeros when nothing can be read.
void ReadRow(IPictureDatabase* d, const picture* p, int row, int col, int count, unsigned* buffer);
// A row segment written into d, clipped to the picture.
void WriteRow(IPictureDatabase* d, const picture* p, int row, int col, int count, const unsigned* buffer);
} // namespace DigitalWetRows
