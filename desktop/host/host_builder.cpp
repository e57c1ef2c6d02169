/*
 * Collects the host's settings: each setter stores its argument and returns the builder for
 * chaining, and facilities pile up in the order given.
 */
#include "desktop/host/host.h"

namespace tarnix::host {

HostBuilder HostBuilder::defaults() {
  HostBuilder builder;
  // The default handler gives std::nullopt, no reply, for every request.
  builder.handler_ = [](const CommandRequest&) -> std::optional<CommandReply> { return std::nullopt; };
  return builder;
}

HostBuilder& HostBuilder::facility(Facility facility) {
  facilities_.push_back(std::move(facility));
  return *this;
}

HostBuilder& HostBuilder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

HostBuilder& HostBuilder::on_page_loaded(std::function<void(Host&)> hook) {
  page_loaded_ = std::move(hook);
  return *this;
}

}  // namespace tarnix::host
