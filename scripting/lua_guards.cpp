#include "scripting/lua_guards.h"

#include <lua.hpp>

// The functions here run inside Lua calls that may raise (longjmp through these frames), so they
// keep no object with a destructor.

namespace {

// Lua's own functions are kept in the registry under these keys, out of the script's reach (a C
// function's upvalues are not: `debug.getupvalue` reads them).
char base_setmetatable_key;
char base_getmetatable_key;
char debug_setmetatable_key;
char debug_getmetatable_key;

// True when the value at `index` is a table holding `__gc`. Raw, as Lua looks for it when a
// metatable is set.
bool holds_finalizer(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TTABLE) return false;
  const int table = lua_absindex(state, index);
  lua_pushliteral(state, "__gc");
  const bool holds = lua_rawget(state, table) != LUA_TNIL;
  lua_pop(state, 1);
  return holds;
}

// True when the value at `index` has a metatable holding `__gc`.
bool has_finalizer(lua_State* state, int index) {
  if (!lua_getmetatable(state, index)) return false;
  const bool holds = holds_finalizer(state, -1);
  lua_pop(state, 1);
  return holds;
}

// Calls Lua's own function, kept under `key`, with this call's arguments, and returns its
// results.
int call_original(lua_State* state, const char* key) {
  lua_rawgetp(state, LUA_REGISTRYINDEX, key);
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// (object, metatable): refuses when the metatable holds `__gc` or the object's own does.
void refuse_finalizer_change(lua_State* state) {
  if (holds_finalizer(state, 2) || has_finalizer(state, 1)) luaL_error(state, finalizer_refusal);
}

// Calls Lua's own getter, kept under `key`, and refuses to hand out a metatable that holds
// `__gc`.
int get_metatable(lua_State* state, const char* key) {
  luaL_checkany(state, 1);
  call_original(state, key);
  if (holds_finalizer(state, -1)) return luaL_error(state, finalizer_refusal);
  return 1;
}

// The guards make the argument checks of Lua's own function themselves, before they call it: a
// check that failed inside Lua's function, called from here, would name neither the function nor
// the script's line.
void check_metatable_argument(lua_State* state) {
  const int type = lua_type(state, 2);
  luaL_argcheck(state, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
}

int base_setmetatable(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  check_metatable_argument(state);
  if (luaL_getmetafield(state, 1, "__metatable") != LUA_TNIL)
    return luaL_error(state, "cannot change a protected metatable");
  refuse_finalizer_change(state);
  return call_original(state, &base_setmetatable_key);
}

int debug_setmetatable(lua_State* state) {
  check_metatable_argument(state);
  refuse_finalizer_change(state);
  return call_original(state, &debug_setmetatable_key);
}

int base_getmetatable(lua_State* state) { return get_metatable(state, &base_getmetatable_key); }

int debug_getmetatable(lua_State* state) { return get_metatable(state, &debug_getmetatable_key); }

int refuse_sethook(lua_State* state) {
  return luaL_error(state, "debug.sethook is not available: the hook limits the script's instructions");
}

int refuse_getregistry(lua_State* state) {
  return luaL_error(state, "debug.getregistry is not available: it holds the libraries' finalizers");
}

// Replaces field `name` of the table on the stack top by `guard`, keeping the original under
// `key` when there is one.
void replace(lua_State* state, const char* name, lua_CFunction guard, const char* key = nullptr) {
  if (key) {
    lua_getfield(state, -1, name);
    lua_rawsetp(state, LUA_REGISTRYINDEX, key);
  }
  lua_pushcfunction(state, guard);
  lua_setfield(state, -2, name);
}

}  // namespace

void guard_libraries(lua_State* state) {
  lua_pushglobaltable(state);
  replace(state, "setmetatable", base_setmetatable, &base_setmetatable_key);
  replace(state, "getmetatable", base_getmetatable, &base_getmetatable_key);
  lua_pop(state, 1);
  lua_getglobal(state, LUA_DBLIBNAME);
  replace(state, "setmetatable", debug_setmetatable, &debug_setmetatable_key);
  replace(state, "getmetatable", debug_getmetatable, &debug_getmetatable_key);
  replace(state, "getregistry", refuse_getregistry);
  replace(state, "sethook", refuse_sethook);
  lua_pop(state, 1);
}
