// What the console makes of a block: its text and JSON (block.h), the
// summary of the value lines over every block a run appended (summary.h),
// and the careful figures' table (precise_table.h). Pure functions of the
// lines and values the sink collected; nothing here measures or writes.
#pragma once

#include "records/block.h"
#include "output/json_text.h"
#include "output/precise_table.h"
#include "records/summary.h"
