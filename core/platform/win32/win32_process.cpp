// Child processes on Windows, and the system's `where`.
//
// Output is read through two overlapped named pipes waited on together, so a
// child that fills one stream never blocks while this side waits on the other,
// and no extra thread is needed.
#include <windows.h>

#include <atomic>
#include <string>

#include "core/platform/win32/win32_handle.h"
#include "core/platform/win32/win32_platform.h"

namespace tarnix::platform {
namespace {

// Appends one argument to a command line so that the usual C runtime parsing
// gives it back unchanged.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += arg[i];
  }
  line += L'"';
}

// The server (reading) end of an overlapped pipe and the inheritable client
// (writing) end for the child.
struct PipePair {
  Handle server;
  Handle client;
};

DWORD make_pipe(PipePair& pair) {
  static std::atomic<unsigned> counter{0};
  const std::wstring name = L"\\\\.\\pipe\\tarnix-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter.fetch_add(1)) + L"-" + std::to_wstring(GetTickCount64());
  pair.server.reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0, nullptr));
  if (!pair.server) return GetLastError();
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  pair.client.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!pair.client) return GetLastError();
  return 0;
}

// One stream being read: an overlapped read is kept pending until the pipe ends.
struct Reader {
  HANDLE pipe = nullptr;
  std::string* sink = nullptr;
  Handle event;
  OVERLAPPED ov{};
  char buf[65536];
  bool pending = false;
  bool done = false;

  // Issues reads until one is left pending or the pipe ends. Returns an
  // error code, or 0.
  DWORD start() {
    while (!done) {
      ov = OVERLAPPED{};
      ov.hEvent = event.get();
      DWORD n = 0;
      if (ReadFile(pipe, buf, sizeof buf, &n, &ov)) {
        // Completed at once; the event is set too, so fetch the count the
        // usual way.
        if (!GetOverlappedResult(pipe, &ov, &n, FALSE)) return finish_error(GetLastError());
        sink->append(buf, n);
        continue;
      }
      DWORD e = GetLastError();
      if (e == ERROR_IO_PENDING) {
        pending = true;
        return 0;
      }
      return finish_error(e);
    }
    return 0;
  }

  // Collects a read that completed, then starts the next.
  DWORD complete() {
    pending = false;
    DWORD n = 0;
    if (!GetOverlappedResult(pipe, &ov, &n, FALSE)) return finish_error(GetLastError());
    sink->append(buf, n);
    return start();
  }

  DWORD finish_error(DWORD e) {
    done = true;
    return (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) ? 0 : e;
  }
};

DWORD drain(HANDLE out_pipe, HANDLE err_pipe, std::string& out, std::string& err) {
  Reader readers[2];
  readers[0].pipe = out_pipe;
  readers[0].sink = &out;
  readers[1].pipe = err_pipe;
  readers[1].sink = &err;
  for (auto& r : readers) {
    r.event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!r.event) return GetLastError();
  }
  DWORD error = 0;
  for (auto& r : readers) {
    if (DWORD e = r.start(); e && !error) error = e;
  }
  while (!error) {
    HANDLE waits[2];
    Reader* owners[2];
    DWORD count = 0;
    for (auto& r : readers) {
      if (r.pending) {
        waits[count] = r.event.get();
        owners[count++] = &r;
      }
    }
    if (count == 0) break;
    DWORD w = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
    if (w >= WAIT_OBJECT_0 + count) {
      error = GetLastError();
      break;
    }
    error = owners[w - WAIT_OBJECT_0]->complete();
  }
  // A read still pending must end before its buffer goes away.
  for (auto& r : readers) {
    if (r.pending) {
      CancelIoEx(r.pipe, &r.ov);
      DWORD n = 0;
      GetOverlappedResult(r.pipe, &r.ov, &n, TRUE);
    }
  }
  return error;
}

}  // namespace

OsResult<ProcessOutput> Win32Platform::run_process(std::string_view program, const std::vector<std::string>& args) {
  const std::wstring application = to_wide(program);
  std::wstring command_line;
  append_quoted(command_line, application);
  for (const auto& a : args) {
    command_line += L' ';
    append_quoted(command_line, to_wide(a));
  }

  PipePair out_pipe, err_pipe;
  if (DWORD e = make_pipe(out_pipe)) return unexpected(os_error(e));
  if (DWORD e = make_pipe(err_pipe)) return unexpected(os_error(e));
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle null_in(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!null_in) return unexpected(os_error(GetLastError()));

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = null_in.get();
  si.hStdOutput = out_pipe.client.get();
  si.hStdError = err_pipe.client.get();
  PROCESS_INFORMATION pi{};
  // The application is named explicitly: the command line is never searched
  // for a program, so "C:\Program Files\..." cannot resolve to C:\Program.exe.
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &si, &pi)) {
    return unexpected(os_error(GetLastError()));
  }
  Handle process(pi.hProcess);
  Handle thread(pi.hThread);
  // Only the child may hold the writing ends, so the pipes end when it does.
  out_pipe.client.reset();
  err_pipe.client.reset();
  null_in.reset();

  ProcessOutput result;
  DWORD drain_error = drain(out_pipe.server.get(), err_pipe.server.get(), result.out, result.err);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  result.exit_code = static_cast<int>(code);
  if (drain_error) return unexpected(os_error(drain_error));
  return result;
}

OsResult<ProcessOutput> Win32Platform::run_where(std::string_view name) {
  wchar_t dir[MAX_PATH];
  UINT len = GetSystemDirectoryW(dir, MAX_PATH);
  if (len == 0 || len >= MAX_PATH) return unexpected(os_error(GetLastError()));
  std::wstring where(dir, len);
  if (where.back() != L'\\') where += L'\\';
  where += L"where.exe";
  return run_process(from_wide(where), {std::string(name)});
}

}  // namespace tarnix::platform
