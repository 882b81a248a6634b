#pragma once
// What a template's Lua may not do, so that the script budget can always stop it.
//
// The budget stops a script from its count hook, and Lua turns hooks off while a finalizer (a
// `__gc` metamethod) runs: a finalizer that never ended would hold the program for ever, whether
// it ran in a collection during the script or when the state closes. So a script gets no
// finalizer of its own, and cannot change those of the libraries:
// - `setmetatable` and `debug.setmetatable` refuse a metatable that holds `__gc` (setting one is
//   what marks an object for finalization; a `__gc` added to the metatable later marks nothing);
// - they also refuse to replace the metatable of an object whose metatable holds `__gc`, and
//   `getmetatable` and `debug.getmetatable` refuse to hand such a metatable out: Lua looks the
//   finalizer up in the object's metatable only when it runs it, so whoever held that table
//   could put a function of its own there (the objects are the libraries' own: package's table of
//   loaded C libraries, the buffers of the auxiliary library);
// - `debug.getregistry` is not available: the registry holds the buffers' metatable.
// And `debug.sethook` is not available: a script that cleared or replaced the count hook could
// loop for ever.
//
// Every other function of the libraries stays as Lua has it; the guarded ones check their
// arguments as Lua's own do (the same messages) and then call Lua's own function.
struct lua_State;

// The error a script gets when it would install or reach a finalizer.
inline constexpr const char* finalizer_refusal = "__gc is not available: a finalizer cannot be stopped";

// Puts the guards in place of the opened libraries' functions. May raise a Lua error (out of
// memory), so call it in protected mode.
void guard_libraries(lua_State* state);
