// Child processes on Windows, and the system's `where`.
//
// Output is read through two overlapped named pipes waited on together, so a
// child that fills one stream never blocks while this side waits on the other,
// and no extra thread is needed.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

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

  // Ends a pending read, keeping what it had read when it completed first.
  // Its buffer must not go away while the system may still write into it.
  void cancel() {
    if (!pending) return;
    pending = false;
    CancelIoEx(pipe, &ov);
    DWORD n = 0;
    if (GetOverlappedResult(pipe, &ov, &n, TRUE)) {
      sink->append(buf, n);
    } else if (GetLastError() != ERROR_OPERATION_ABORTED) {
      done = true;
    }
  }

  // Once the child has ended: reads what the pipe holds at this moment and
  // no more, whoever else still holds its writing end.
  void take_rest() {
    cancel();
    DWORD held = 0;
    if (done || !PeekNamedPipe(pipe, nullptr, 0, nullptr, &held, nullptr)) return;
    for (const std::size_t target = sink->size() + held; sink->size() < target;) {
      ov = OVERLAPPED{};
      ov.hEvent = event.get();
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buf, target - sink->size()));
      DWORD n = 0;
      // The pipe holds that much, so the read completes without waiting for
      // a writer.
      if (!ReadFile(pipe, buf, want, &n, &ov) && GetLastError() != ERROR_IO_PENDING) break;
      if (!GetOverlappedResult(pipe, &ov, &n, TRUE) || n == 0) break;
      sink->append(buf, n);
    }
  }

  DWORD finish_error(DWORD e) {
    done = true;
    return (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) ? 0 : e;
  }
};

// Reads both pipes side by side until the child has ended and what it wrote
// is read: once it has ended, what the pipes hold is read and the run stops,
// even when a program it started still holds them open (an inherited
// handle). Returns 0, WAIT_TIMEOUT when the deadline passed first, or the
// error of a failed read or wait.
DWORD collect(HANDLE process, HANDLE out_pipe, HANDLE err_pipe, std::string& out, std::string& err,
              ULONGLONG deadline) {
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
  bool ended = false;
  while (!error && !ended) {
    // The pipes come first: when the child has written and ended, what it
    // wrote is taken before its end.
    HANDLE waits[3];
    Reader* owners[3] = {};
    DWORD count = 0;
    for (auto& r : readers) {
      if (r.pending) {
        waits[count] = r.event.get();
        owners[count++] = &r;
      }
    }
    waits[count++] = process;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      error = WAIT_TIMEOUT;
      break;
    }
    const ULONGLONG left = deadline - now;
    const DWORD w =
        WaitForMultipleObjects(count, waits, FALSE, left < INFINITE ? static_cast<DWORD>(left) : INFINITE - 1);
    if (w == WAIT_TIMEOUT) continue;  // the deadline is checked above
    if (w >= WAIT_OBJECT_0 + count) {
      error = GetLastError();
      break;
    }
    if (Reader* r = owners[w - WAIT_OBJECT_0]) {
      error = r->complete();
    } else {
      ended = true;
    }
  }
  if (ended) {
    for (auto& r : readers) r.take_rest();
  }
  for (auto& r : readers) r.cancel();
  return error;
}

// The list of handles that a child inherits, for STARTUPINFOEXW.
class HandleList {
 public:
  HandleList() = default;
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }

  // `handles` must stay valid until the child is started. Returns an error
  // code, or 0.
  DWORD make(HANDLE* handles, std::size_t bytes) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return GetLastError();
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, bytes, nullptr, nullptr)) {
      return GetLastError();
    }
    return 0;
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<unsigned char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A child and every program it starts, as one job: ending the run early ends
// them all, and so does this program's own end while the child runs (the job
// is killed when its last handle closes). A child that has ended leaves what
// it started running. Where no job can be made (an old system that allows no
// nested jobs), only the child itself is ended.
class Tree {
 public:
  Tree() : job_(CreateJobObjectW(nullptr, nullptr)) {
    if (job_ && !set_kill_on_close(true)) job_.reset();
  }

  // Puts a child that has not yet run into the job.
  void take(HANDLE process) {
    if (job_ && !AssignProcessToJobObject(job_.get(), process)) job_.reset();
  }

  // Ends the child with the programs it started, and waits for the child.
  void end(HANDLE process) {
    if (!job_ || !TerminateJobObject(job_.get(), 1)) TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }

  // After the child ended: what it left running goes on.
  void let_go() {
    if (job_) set_kill_on_close(false);
    job_.reset();
  }

 private:
  bool set_kill_on_close(bool on) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = on ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
    return SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) != 0;
  }

  Handle job_;
};

}  // namespace

OsResult<ProcessOutput> Win32Platform::run_process(std::string_view program, const std::vector<std::string>& args,
                                                   std::chrono::milliseconds time_limit) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max<std::int64_t>(time_limit.count(), 0));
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

  // The child inherits its three streams and no other handle of this
  // program: an inherited pipe of the caller's would stay open as long as
  // anything the child leaves running.
  HANDLE inherited[] = {null_in.get(), out_pipe.client.get(), err_pipe.client.get()};
  HandleList handle_list;
  if (DWORD e = handle_list.make(inherited, sizeof inherited)) return unexpected(os_error(e));

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = null_in.get();
  si.StartupInfo.hStdOutput = out_pipe.client.get();
  si.StartupInfo.hStdError = err_pipe.client.get();
  si.lpAttributeList = handle_list.get();
  Tree tree;
  PROCESS_INFORMATION pi{};
  // The application is named explicitly: the command line is never searched
  // for a program, so "C:\Program Files\..." cannot resolve to C:\Program.exe.
  // It starts held, so that it is in its job before it can start a program
  // of its own.
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                      nullptr, nullptr, &si.StartupInfo, &pi)) {
    return unexpected(os_error(GetLastError()));
  }
  Handle process(pi.hProcess);
  Handle thread(pi.hThread);
  tree.take(process.get());
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD e = GetLastError();
    tree.end(process.get());
    return unexpected(os_error(e));
  }
  // The child holds the writing ends now; this side keeps none of them.
  out_pipe.client.reset();
  err_pipe.client.reset();
  null_in.reset();

  ProcessOutput result;
  const DWORD failed =
      collect(process.get(), out_pipe.server.get(), err_pipe.server.get(), result.out, result.err, deadline);
  if (failed) {
    // Still running past its time, or no longer read: it is ended with what
    // it started, and waited for so that nothing of it outlives the run.
    tree.end(process.get());
    return unexpected(os_error(failed));
  }
  tree.let_go();
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  result.exit_code = static_cast<int>(code);
  return result;
}

OsResult<ProcessOutput> Win32Platform::run_where(std::string_view name) {
  wchar_t dir[MAX_PATH];
  UINT len = GetSystemDirectoryW(dir, MAX_PATH);
  if (len == 0 || len >= MAX_PATH) return unexpected(os_error(GetLastError()));
  std::wstring where(dir, len);
  if (where.back() != L'\\') where += L'\\';
  where += L"where.exe";
  return run_process(from_wide(where), {std::string(name)}, kProcessTimeLimit);
}

}  // namespace tarnix::platform
