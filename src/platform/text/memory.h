#pragma once
// How the process takes memory from the system and gives it back.

namespace tavo::text {

// Large blocks (a workbook's parts, a sheet's text, the rows of a list) come straight from the system and
// go back to it when freed. The C library would otherwise raise its threshold for that after the first
// such block is freed and keep every later one in its heap, where the blocks of one print fragment those of
// the next and the memory held grows print after print. Called once at the start of the program.
void keepLargeBlocksOutOfTheHeap();

// Hands the free pages of the heap back to the system. It walks the whole heap, and whatever runs next
// faults the pages back in, so it pays only after work far larger than what usually follows it (a list
// of thousands of records), never after every print.
void returnFreeMemory();

}  // namespace tavo::text
