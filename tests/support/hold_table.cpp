// hold-table FILE SHARE READY STOP: another Windows program that holds a file open, as the
// timetable product holds its tables. Opens FILE for reading and writing, letting others share it
// as SHARE says (none, read, write or readwrite), writes the file READY once it holds it, and
// closes it when the file STOP appears (or after a minute). The tests start it through HeldFile.
// Exit codes: 0 held and released, 1 the file could not be opened, 2 bad usage.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count != 5) {
    std::fputs("Uso: hold-table ARCHIVO none|read|write|readwrite LISTO PARAR\n", stderr);
    return 2;
  }
  DWORD share = 0;
  if (std::wcscmp(args[2], L"read") == 0) {
    share = FILE_SHARE_READ;
  } else if (std::wcscmp(args[2], L"write") == 0) {
    share = FILE_SHARE_WRITE;
  } else if (std::wcscmp(args[2], L"readwrite") == 0) {
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else if (std::wcscmp(args[2], L"none") != 0) {
    std::fputs("Modo de compartir desconocido\n", stderr);
    return 2;
  }
  HANDLE held = CreateFileW(args[1], GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "No se puede abrir el archivo (error %lu)\n", GetLastError());
    return 1;
  }
  HANDLE ready = CreateFileW(args[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  for (int waited = 0; waited < 60000; waited += 20) {
    if (GetFileAttributesW(args[4]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  CloseHandle(held);
  LocalFree(args);
  return 0;
}
