#pragma once
// The Lua global `dialog`: dialog{title = ..., items = {{id =, type =, label =, options =,
// default =, require =}, ...}} shows a form over the template runner's parent window and, on OK,
// sets one global per item (named by its id) to the text entered. Returns true for OK, false for
// Cancel (nothing set then).
//
// An item without a string or number id, or whose type is not exactly "edit", "dropdown" or
// "droplist", is left out. Raises "dialog function require one table parameter!" unless called
// with exactly one argument, and Lua's own errors for a non-table argument or an `items` that
// cannot be read.
//
// A form holds at most `dialog_item_limit` items and `dialog_option_limit` options (of all its
// combo boxes together); a description with more (once left-out entries and options are skipped)
// raises "dialog: a form holds at most <limit> items" (or "options") before any widget is made.
// A real form has a few hundred fields at most, and a droplist some thousands of options: 2000
// fields already make a form larger than a 4K screen. The widgets are not counted against the
// script's memory, and each item costs about 30 KiB (most of it the window's pixels) and each
// option about 450 bytes: at these bounds a form takes some 100 MiB and well under a second to
// build, where 300,000 items took 2.5 GiB and minutes.
#include <cstddef>

struct lua_State;

inline constexpr size_t dialog_item_limit = 2000;
inline constexpr size_t dialog_option_limit = 100'000;

int lua_dialog(lua_State* state);
