/*
 * Runs a private PipeWire daemon in its own temporary folder and gives tests a client for building
 * and inspecting its graph, plus streams that play and record audio. PrivatePipewireServer writes
 * a minimal config with a dummy driver, starts the program with its home, runtime and config paths
 * all pointed at that folder, and waits for its socket. TestGraph connects a thread-loop client
 * that mirrors every registry global, merges in the full properties of each bound node, and keeps
 * the core entries of the "default" metadata. Each of its calls locks the loop and uses sync
 * roundtrips to wait for the server. TonePlayer, NoisePlayer and Recorder each own a thread loop
 * and one unconnected stereo float stream, and the analysis functions turn recorded samples into
 * dB levels and silence lengths.
 */
#include "pipewire/private_pipewire.h"

// The sound library's calls are C macros that cast with C syntax; they expand in this file.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <fcntl.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <signal.h>
#include <spa/param/audio/format-utils.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "common/spawn_logged.h"

namespace zr::testing {

namespace {

using namespace std::chrono_literals;

// The daemon names its socket pipewire-0, which launch() waits for, and runs a fixed 48000 Hz
// clock with a 256 quantum bounded to 64..1024, without D-Bus. It loads only the protocol,
// metadata, node, adapter and link modules, and creates the "default" metadata that TestGraph
// binds plus a dummy driver so the graph runs without hardware.
constexpr const char* kServerConfig = R"(
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.quantum = 256
    default.clock.min-quantum = 64
    default.clock.max-quantum = 1024
    support.dbus = false
    module.x11.bell = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    audio.adapt = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = metadata args = { metadata.name = default } }
    { factory = spa-node-factory
        args = {
            factory.name = support.node.driver
            node.name = Dummy-Driver
            node.group = pipewire.dummy
            priority.driver = 20000
        }
    }
]
)";

// Only these three folders are searched, not PATH; an empty result is how available() and start()
// tell that there is no program.
std::string programPath(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) {
      return p.string();
    }
  }
  return {};
}

std::string valueOf(const std::map<std::string, std::string>& props, const std::string& key) {
  const auto it = props.find(key);
  return it == props.end() ? std::string{} : it->second;
}

// Parses a decimal id; an absent key gives empty text, and both that and non-numeric or
// out-of-range text give nullopt.
std::optional<uint32_t> idOf(const std::map<std::string, std::string>& props,
                             const std::string& key) {
  const std::string text = valueOf(props, key);
  uint32_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || error != std::errc{}) {
    return std::nullopt;
  }
  return v;
}

}  // namespace

// ---- server -------------------------------------------------------------------------------------

bool PrivatePipewireServer::available() {
  return !programPath("pipewire").empty();
}

// Returns an empty string on success and a reason otherwise; the folder and config are made once
// here, and restart() reuses them.
std::string PrivatePipewireServer::start() {
  const std::string program = programPath("pipewire");
  if (program.empty()) {
    return "no pipewire program";
  }
  // mkdtemp rewrites the X's in place, so the template must be a writable array, not a string
  // literal.
  char tmpl[] = "/tmp/zr-pipewire-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) {
    return "no temporary folder";
  }
  dir_ = tmpl;
  std::ofstream(dir_ + "/server.conf") << kServerConfig;
  return launch();
}

// Ends the running daemon and launches a new one in the same folder, so the socket path stays the
// same for clients that reconnect.
std::string PrivatePipewireServer::restart() {
  end();
  return launch();
}

std::string PrivatePipewireServer::launch() {
  const std::string program = programPath("pipewire");
  const std::string config = dir_ + "/server.conf";
  std::vector<std::string> args = {program, "-c", config};
  // Every home, runtime and config path points at dir_, so the daemon reads only the config
  // written above and puts its socket and lock there instead of in the user's session.
  std::vector<std::string> env = {"HOME=" + dir_,
                                  "XDG_RUNTIME_DIR=" + dir_,
                                  "PIPEWIRE_RUNTIME_DIR=" + dir_,
                                  "XDG_CONFIG_HOME=" + dir_,
                                  "PATH=/usr/bin:/bin",
                                  "PIPEWIRE_LOG_SYSTEMD=false"};
  if (!zr::testing::spawnLogged(program, std::move(args), std::move(env), dir_ + "/server.log",
                                &pid_)) {
    pid_ = -1;
    return "could not start pipewire";
  }
  // Polls up to 100 times at 20 ms, about 2 s, for the socket and its lock. A non-blocking waitpid
  // that reaps the child ends the wait early with an error. On timeout pid_ stays set, so stop()
  // still ends the process.
  for (int i = 0; i < 100; ++i) {
    if (std::filesystem::exists(dir_ + "/pipewire-0.lock") &&
        std::filesystem::exists(dir_ + "/pipewire-0")) {
      return {};
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "pipewire exited at start (see its log)";
    }
    std::this_thread::sleep_for(20ms);
  }
  return "pipewire did not come up";
}

// Calling this again does nothing, because end() clears pid_ and dir_ is cleared here. The
// error_code overload keeps a failed removal from throwing.
void PrivatePipewireServer::stop() {
  end();
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
}

// Sends SIGTERM and waits up to 40 × 50 ms = 2 s. If the process is still running, it sends
// SIGKILL and does a blocking wait, so the child is always reaped before pid_ is reset.
void PrivatePipewireServer::end() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 40 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
}

// ---- the test's client
// ---------------------------------------------------------------------------

struct TestGraph::Impl {
  struct Global {
    std::string type;
    std::map<std::string, std::string> props;
  };
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  // Each listener hook is stored beside its proxy so it can be removed before that proxy is
  // destroyed.
  spa_hook coreHook{};
  pw_registry* registry = nullptr;
  spa_hook registryHook{};
  pw_metadata* metadata = nullptr;
  spa_hook metadataHook{};
  // Mirror of the registry keyed by global id; filled by the global event and emptied by
  // global_remove.
  std::map<uint32_t, Global> globals;
  // Nodes bound to hear their full properties.
  struct Bound {
    // self and id let the shared static info callback find this node's entry in globals.
    Impl* self = nullptr;
    uint32_t id = 0;
    pw_proxy* proxy = nullptr;
    spa_hook hook{};
  };
  std::map<uint32_t, std::unique_ptr<Bound>> bound;
  // Only entries whose subject is the core; a key is erased when the server sends it with a null
  // value.
  std::map<std::string, std::string> values;
  // Sequence number of the outstanding sync, or -1 when none is waiting; the core done callback
  // resets it.
  int pending = -1;
  // Proxies this client created (nodes and links), destroyed in the destructor.
  std::vector<pw_proxy*> objects;

  // Waits (loop locked) until the server has answered everything sent so far.
  bool roundtrip() {
    // The server answers a sync with done only after handling every earlier message, so a matching
    // done means all earlier requests and their events have arrived. The caller must hold the loop
    // lock, which timed_wait releases while it waits. It returns false if 2 s pass first.
    pending = pw_core_sync(core, PW_ID_CORE, 0);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (pending != -1 && std::chrono::steady_clock::now() < until) {
      pw_thread_loop_timed_wait(loop, 1);
    }
    return pending == -1;
  }

  // The node is made by the adapter factory from the given properties. Its id is not known until a
  // roundtrip brings its global, and on failure nullptr is returned and nothing is recorded.
  pw_proxy* createNode(const std::map<std::string, std::string>& props) {
    pw_properties* p = pw_properties_new(nullptr, nullptr);
    for (const auto& [k, v] : props) {
      pw_properties_set(p, k.c_str(), v.c_str());
    }
    auto* proxy = static_cast<pw_proxy*>(pw_core_create_object(
        core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &p->dict, 0));
    pw_properties_free(p);
    if (proxy != nullptr) {
      objects.push_back(proxy);
    }
    return proxy;
  }

  // Linear search by node.name that returns the lowest matching id, or nullopt when none matches.
  std::optional<uint32_t> nodeId(const std::string& name) const {
    for (const auto& [id, g] : globals) {
      if (g.type == PW_TYPE_INTERFACE_Node && valueOf(g.props, PW_KEY_NODE_NAME) == name) {
        return id;
      }
    }
    return std::nullopt;
  }
};

TestGraph::TestGraph() : impl_(std::make_unique<Impl>()) {
  pw_init(nullptr, nullptr);
  Impl& d = *impl_;
  // The loop is started before it is locked, and everything that touches core, registry or
  // metadata runs under the lock because the callbacks run on the loop thread.
  d.loop = pw_thread_loop_new("zr-test-graph", nullptr);
  d.context = pw_context_new(pw_thread_loop_get_loop(d.loop), nullptr, 0);
  pw_thread_loop_start(d.loop);
  pw_thread_loop_lock(d.loop);
  d.core = pw_context_connect(d.context, nullptr, 0);
  // If the connection fails, every other pointer stays null and connected() reports false.
  if (d.core != nullptr) {
    // The event tables are static and shared by every instance; per-instance state arrives through
    // the data pointer.
    static const pw_core_events coreEvents = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.done = [](void* data, uint32_t id, int seq) {
        auto* self = static_cast<Impl*>(data);
        // Only the done for the latest sync counts; a late done carrying an older sequence is
        // ignored. The signal wakes roundtrip()'s wait.
        if (id == PW_ID_CORE && seq == self->pending) {
          self->pending = -1;
          pw_thread_loop_signal(self->loop, false);
        }
      };
      return e;
    }();
    pw_core_add_listener(d.core, &d.coreHook, &coreEvents, &d);
    d.registry = pw_core_get_registry(d.core, PW_VERSION_REGISTRY, 0);
    static const pw_registry_events registryEvents = [] {
      pw_registry_events e{};
      e.version = PW_VERSION_REGISTRY_EVENTS;
      // The properties a global event carries are a subset. Binding each node produces an info
      // event that merges its full properties into the entry stored at the end of this callback.
      e.global = [](void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                    const spa_dict* props) {
        auto* self = static_cast<Impl*>(data);
        Impl::Global g;
        g.type = type;
        for (uint32_t i = 0; props != nullptr && i < props->n_items; ++i) {
          g.props[props->items[i].key] = props->items[i].value;
        }
        // Only the first metadata named "default" is bound; later ones are recorded in globals but
        // not listened to.
        if (g.type == PW_TYPE_INTERFACE_Metadata &&
            valueOf(g.props, PW_KEY_METADATA_NAME) == "default" && self->metadata == nullptr) {
          self->metadata = static_cast<pw_metadata*>(pw_registry_bind(
              self->registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
          static const pw_metadata_events metadataEvents = [] {
            pw_metadata_events m{};
            m.version = PW_VERSION_METADATA_EVENTS;
            m.property = [](void* data2, uint32_t subject, const char* key, const char*,
                            const char* value) {
              auto* me = static_cast<Impl*>(data2);
              if (subject == PW_ID_CORE && key != nullptr) {
                if (value != nullptr) {
                  me->values[key] = value;
                } else {
                  me->values.erase(key);
                }
              }
              return 0;
            };
            return m;
          }();
          if (self->metadata != nullptr) {
            pw_metadata_add_listener(self->metadata, &self->metadataHook, &metadataEvents, self);
          }
        }
        if (g.type == PW_TYPE_INTERFACE_Node) {
          auto b = std::make_unique<Impl::Bound>();
          b->self = self;
          b->id = id;
          b->proxy = static_cast<pw_proxy*>(
              pw_registry_bind(self->registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
          static const pw_node_events nodeEvents = [] {
            pw_node_events n{};
            n.version = PW_VERSION_NODE_EVENTS;
            n.info = [](void* data2, const pw_node_info* info) {
              auto* me = static_cast<Impl::Bound*>(data2);
              const auto it = me->self->globals.find(me->id);
              // The info may come after the global was removed, in which case nothing is merged.
              // Keys already present are overwritten.
              for (uint32_t i = 0; it != me->self->globals.end() && info->props != nullptr &&
                                   i < info->props->n_items;
                   ++i) {
                it->second.props[info->props->items[i].key] = info->props->items[i].value;
              }
            };
            return n;
          }();
          // A listener is added and a Bound kept only when the bind succeeded; otherwise the node
          // stays in globals with just its registry properties.
          if (b->proxy != nullptr) {
            pw_node_add_listener(reinterpret_cast<pw_node*>(b->proxy), &b->hook, &nodeEvents,
                                 b.get());
            self->bound[id] = std::move(b);
          }
        }
        // The info event is handled later on this same loop thread, so this entry exists by the
        // time it arrives.
        self->globals[id] = std::move(g);
      };
      // The binding is dropped with the global, so no later info event reaches a freed Bound.
      e.global_remove = [](void* data, uint32_t id) {
        auto* self = static_cast<Impl*>(data);
        self->globals.erase(id);
        if (const auto it = self->bound.find(id); it != self->bound.end()) {
          spa_hook_remove(&it->second->hook);
          pw_proxy_destroy(it->second->proxy);
          self->bound.erase(it);
        }
      };
      return e;
    }();
    pw_registry_add_listener(d.registry, &d.registryHook, &registryEvents, &d);
    // The first roundtrip delivers the existing globals and sends the binds made for them.
    d.roundtrip();
    d.roundtrip();  // the metadata's properties follow its binding
  }
  pw_thread_loop_unlock(d.loop);
}

// Created objects, node bindings, metadata, registry and core are torn down under the lock, each
// hook removed before its proxy. The loop is stopped before the context and loop are destroyed.
TestGraph::~TestGraph() {
  Impl& d = *impl_;
  pw_thread_loop_lock(d.loop);
  for (pw_proxy* p : d.objects) {
    pw_proxy_destroy(p);
  }
  for (auto& [id, b] : d.bound) {
    spa_hook_remove(&b->hook);
    pw_proxy_destroy(b->proxy);
  }
  if (d.metadata != nullptr) {
    spa_hook_remove(&d.metadataHook);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(d.metadata));
  }
  if (d.registry != nullptr) {
    spa_hook_remove(&d.registryHook);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(d.registry));
  }
  if (d.core != nullptr) {
    spa_hook_remove(&d.coreHook);
    pw_core_disconnect(d.core);
  }
  pw_thread_loop_unlock(d.loop);
  pw_thread_loop_stop(d.loop);
  pw_context_destroy(d.context);
  pw_thread_loop_destroy(d.loop);
}

// Requires the default metadata to have been found during the constructor's roundtrips, not just a
// live connection.
bool TestGraph::connected() const {
  return impl_->core != nullptr && impl_->metadata != nullptr;
}

// A null sink that carries the same vendor and product ids as the matching tests, with monitor
// ports in dsp mode. It lingers on the server after this client's proxy is gone.
bool TestGraph::createHeadsetSink(const std::string& name) {
  pw_thread_loop_lock(impl_->loop);
  impl_->createNode(
      {{"factory.name", "support.null-audio-sink"},
       {PW_KEY_NODE_NAME, name},
       {PW_KEY_NODE_DESCRIPTION, "Test headset"},
       {PW_KEY_MEDIA_CLASS, "Audio/Sink"},
       {"audio.position", "[ FL FR ]"},
       {"monitor.channel-volumes", "true"},
       {"adapter.auto-port-config", "{ mode = dsp monitor = true position = preserve }"},
       {PW_KEY_OBJECT_LINGER, "true"},
       {"device.vendor.id", "0x0c76"},
       {"device.product.id", "0x1630"}});
  // The first roundtrip brings the new global and sends its bind, and the second brings the node's
  // info. It returns true only when the node can then be found by name.
  bool ok = impl_->roundtrip();
  ok = ok && impl_->roundtrip() && impl_->nodeId(name).has_value();
  pw_thread_loop_unlock(impl_->loop);
  return ok;
}

bool TestGraph::createHeadsetMicrophone(const std::string& name) {
  pw_thread_loop_lock(impl_->loop);
  // Built by the null-sink factory but classed as a virtual source with one MONO channel, so it
  // acts as the headset's microphone.
  impl_->createNode(
      {{"factory.name", "support.null-audio-sink"},
       {PW_KEY_NODE_NAME, name},
       {PW_KEY_NODE_DESCRIPTION, "Test headset microphone"},
       {PW_KEY_MEDIA_CLASS, "Audio/Source/Virtual"},
       {"audio.position", "[ MONO ]"},
       {"adapter.auto-port-config", "{ mode = dsp monitor = true position = preserve }"},
       {PW_KEY_OBJECT_LINGER, "true"},
       {"device.vendor.id", "0x0c76"},
       {"device.product.id", "0x1630"}});
  bool ok = impl_->roundtrip();
  ok = ok && impl_->roundtrip() && impl_->nodeId(name).has_value();
  pw_thread_loop_unlock(impl_->loop);
  return ok;
}

bool TestGraph::createLeftover(const std::string& name, pid_t ownerPid) {
  pw_thread_loop_lock(impl_->loop);
  // A plain sink with no device ids, tagged with an owner pid in zr.owner.pid.
  impl_->createNode({{"factory.name", "support.null-audio-sink"},
                     {PW_KEY_NODE_NAME, name},
                     {PW_KEY_MEDIA_CLASS, "Audio/Sink"},
                     {"audio.position", "[ FL FR ]"},
                     {PW_KEY_OBJECT_LINGER, "true"},
                     {"zr.owner.pid", std::to_string(ownerPid)}});
  bool ok = impl_->roundtrip();
  ok = ok && impl_->roundtrip() && impl_->nodeId(name).has_value();
  pw_thread_loop_unlock(impl_->loop);
  return ok;
}

std::vector<NodeView> TestGraph::nodes() {
  std::vector<NodeView> out;
  pw_thread_loop_lock(impl_->loop);
  impl_->roundtrip();
  // Without this second roundtrip, nodes bound by the first would be listed with only their
  // registry properties.
  impl_->roundtrip();  // the full properties of nodes just listed
  for (const auto& [id, g] : impl_->globals) {
    if (g.type == PW_TYPE_INTERFACE_Node) {
      // Each view holds a copy of the properties, so later registry events do not change it.
      out.push_back(NodeView{id, valueOf(g.props, PW_KEY_NODE_NAME), g.props});
    }
  }
  pw_thread_loop_unlock(impl_->loop);
  return out;
}

std::optional<NodeView> TestGraph::node(const std::string& name) {
  // Goes through nodes(), so it also roundtrips; the first node with that name wins.
  for (NodeView& n : nodes()) {
    if (n.name == name) {
      return n;
    }
  }
  return std::nullopt;
}

void TestGraph::destroy(uint32_t id) {
  pw_thread_loop_lock(impl_->loop);
  // The roundtrip lets global_remove arrive before returning, so the node is gone from later
  // listings.
  pw_registry_destroy(impl_->registry, id);
  impl_->roundtrip();
  pw_thread_loop_unlock(impl_->loop);
}

std::optional<std::string> TestGraph::metadata(const std::string& key) {
  pw_thread_loop_lock(impl_->loop);
  // The roundtrip delivers any property events still in flight; nullopt means the key is not set
  // on the core subject.
  impl_->roundtrip();
  std::optional<std::string> out;
  if (const auto it = impl_->values.find(key); it != impl_->values.end()) {
    out = it->second;
  }
  pw_thread_loop_unlock(impl_->loop);
  return out;
}

bool TestGraph::setMetadata(const std::string& key, const std::string& value) {
  pw_thread_loop_lock(impl_->loop);
  bool ok = impl_->metadata != nullptr;
  if (ok) {
    // The type is Spa:String:JSON, so the value must already be JSON text.
    pw_metadata_set_property(impl_->metadata, PW_ID_CORE, key.c_str(), "Spa:String:JSON",
                             value.c_str());
    // Returns false when no metadata was bound or either roundtrip timed out.
    ok = impl_->roundtrip() && impl_->roundtrip();
  }
  pw_thread_loop_unlock(impl_->loop);
  return ok;
}

bool TestGraph::configurePorts(const std::string& name, bool input) {
  pw_thread_loop_lock(impl_->loop);
  // Two roundtrips first, so a node created just before has its global and binding.
  impl_->roundtrip();
  impl_->roundtrip();
  bool ok = false;
  // Fails when the name is unknown or the node could not be bound.
  if (const std::optional<uint32_t> id = impl_->nodeId(name)) {
    if (const auto it = impl_->bound.find(*id); it != impl_->bound.end()) {
      uint8_t buffer[1024];
      spa_pod_builder b{};
      spa_pod_builder_init(&b, buffer, sizeof buffer);
      // The ports are set to planar float, 48000 Hz, stereo FL/FR, on the input or output side as
      // the flag chooses.
      spa_audio_info_raw info{};
      info.format = SPA_AUDIO_FORMAT_F32P;
      info.rate = 48000;
      info.channels = 2;
      info.position[0] = SPA_AUDIO_CHANNEL_FL;
      info.position[1] = SPA_AUDIO_CHANNEL_FR;
      spa_pod_frame frame{};
      spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_ParamPortConfig,
                                  SPA_PARAM_PortConfig);
      spa_pod_builder_add(&b, SPA_PARAM_PORT_CONFIG_direction,
                          SPA_POD_Id(input ? SPA_DIRECTION_INPUT : SPA_DIRECTION_OUTPUT),
                          SPA_PARAM_PORT_CONFIG_mode, SPA_POD_Id(SPA_PARAM_PORT_CONFIG_MODE_dsp),
                          0);
      // The value of the format key is the raw audio format object built on the next line, nested
      // inside the PortConfig object.
      spa_pod_builder_prop(&b, SPA_PARAM_PORT_CONFIG_format, 0);
      spa_format_audio_raw_build(&b, SPA_PARAM_Format, &info);
      auto* pod = static_cast<spa_pod*>(spa_pod_builder_pop(&b, &frame));
      pw_node_set_param(reinterpret_cast<pw_node*>(it->second->proxy), SPA_PARAM_PortConfig, 0,
                        pod);
      ok = impl_->roundtrip();
    }
  }
  pw_thread_loop_unlock(impl_->loop);
  return ok;
}

bool TestGraph::link(const std::string& from, const std::string& to, bool monitor) {
  // Ports appear asynchronously after a node is created or configured, so collection and linking
  // are retried every 20 ms for up to 3 s.
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    pw_thread_loop_lock(impl_->loop);
    impl_->roundtrip();
    const std::optional<uint32_t> src = impl_->nodeId(from);
    const std::optional<uint32_t> dst = impl_->nodeId(to);
    std::map<std::string, uint32_t> outs;
    std::map<std::string, uint32_t> ins;
    for (const auto& [id, g] : impl_->globals) {
      if (g.type != PW_TYPE_INTERFACE_Port) {
        continue;
      }
      // Source ports are taken only when their monitor flag equals the requested one; destination
      // ports only on the input side. Both are keyed by audio.channel, so two ports with the same
      // channel keep the last one seen.
      const bool isMonitor = valueOf(g.props, PW_KEY_PORT_MONITOR) == "true";
      const std::string channel = valueOf(g.props, PW_KEY_AUDIO_CHANNEL);
      const std::string direction = valueOf(g.props, PW_KEY_PORT_DIRECTION);
      if (src && idOf(g.props, PW_KEY_NODE_ID) == src && direction == "out" &&
          isMonitor == monitor) {
        outs[channel] = id;
      }
      if (dst && idOf(g.props, PW_KEY_NODE_ID) == dst && direction == "in") {
        ins[channel] = id;
      }
    }
    // Channel to channel; a mono side goes to (or takes from) every port of the other.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // FL/FR to FL/FR gives two links. A single MONO output goes to each input, and FL/FR into a
    // single MONO input both go to it. A channel with no counterpart while both sides have several
    // ports leaves done false, so the loop retries.
    bool done = !outs.empty() && !ins.empty();
    for (const auto& [channel, port] : outs) {
      if (!done) {
        break;
      }
      if (const auto in = ins.find(channel); in != ins.end()) {
        pairs.emplace_back(port, in->second);
      } else if (outs.size() == 1) {
        for (const auto& entry : ins) {
          pairs.emplace_back(port, entry.second);
        }
      } else if (ins.size() == 1) {
        pairs.emplace_back(port, ins.begin()->second);
      } else {
        done = false;
      }
    }
    if (done) {
      for (const auto& [outPort, inPort] : pairs) {
        pw_properties* p = pw_properties_new(nullptr, nullptr);
        pw_properties_setf(p, PW_KEY_LINK_OUTPUT_PORT, "%u", outPort);
        pw_properties_setf(p, PW_KEY_LINK_INPUT_PORT, "%u", inPort);
        pw_properties_setf(p, PW_KEY_LINK_OUTPUT_NODE, "%u", *src);
        pw_properties_setf(p, PW_KEY_LINK_INPUT_NODE, "%u", *dst);
        // The link factory needs both the port ids and the node ids. The proxy is kept, so the
        // links last until the destructor.
        auto* proxy = static_cast<pw_proxy*>(pw_core_create_object(
            impl_->core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &p->dict, 0));
        pw_properties_free(p);
        if (proxy != nullptr) {
          impl_->objects.push_back(proxy);
        }
      }
      // The links count as made only after a roundtrip confirms the server handled them.
      done = done && impl_->roundtrip();
    }
    pw_thread_loop_unlock(impl_->loop);
    if (done) {
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// ---- streams
// ---------------------------------------------------------------------------------------

namespace {

// Each stream has its own thread loop. Autoconnect is off, so a test must link it, and it
// processes even when nothing is linked.
struct StreamBase {
  pw_thread_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  spa_hook hook{};
  bool connected = false;

  void open(const std::string& name, pw_direction direction, const pw_stream_events* events,
            void* data) {
    pw_init(nullptr, nullptr);
    loop = pw_thread_loop_new(name.c_str(), nullptr);
    // The lock is taken before the loop starts, so the loop thread cannot dispatch anything until
    // stream is set and open() unlocks.
    pw_thread_loop_lock(loop);
    pw_thread_loop_start(loop);
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
        direction == PW_DIRECTION_OUTPUT ? "Playback" : "Capture", PW_KEY_NODE_NAME, name.c_str(),
        PW_KEY_NODE_AUTOCONNECT, "false", PW_KEY_NODE_ALWAYS_PROCESS, "true", nullptr);
    stream = pw_stream_new_simple(pw_thread_loop_get_loop(loop), name.c_str(), props, events, data);
    if (stream != nullptr) {
      uint8_t buffer[1024];
      spa_pod_builder b{};
      spa_pod_builder_init(&b, buffer, sizeof buffer);
      spa_audio_info_raw info{};
      info.format = SPA_AUDIO_FORMAT_F32;
      info.rate = 48000;
      info.channels = 2;
      info.position[0] = SPA_AUDIO_CHANNEL_FL;
      info.position[1] = SPA_AUDIO_CHANNEL_FR;
      // Only interleaved F32 stereo at 48000 Hz is offered, which is the layout playNextBuffer and
      // the recorder assume.
      const spa_pod* params[1] = {spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
      // Records only that the connect request was accepted, not that the stream is running.
      connected = pw_stream_connect(stream, direction, PW_ID_ANY,
                                    static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS |
                                                                 PW_STREAM_FLAG_RT_PROCESS),
                                    params, 1) == 0;
    }
    pw_thread_loop_unlock(loop);
  }

  void close() {
    // A null loop means open() never ran.
    if (loop == nullptr) {
      return;
    }
    pw_thread_loop_lock(loop);
    if (stream != nullptr) {
      pw_stream_destroy(stream);
    }
    pw_thread_loop_unlock(loop);
    // The loop thread is stopped before it is destroyed, after the stream is gone.
    pw_thread_loop_stop(loop);
    pw_thread_loop_destroy(loop);
  }
};

}  // namespace

// Hands the next buffer of a stereo float stream to fill(out, frames), interleaved, and
// queues it; nothing when the stream has no buffer ready.
template <typename Fill>
void playNextBuffer(pw_stream* stream, Fill&& fill) {
  pw_buffer* b = pw_stream_dequeue_buffer(stream);
  if (b == nullptr) {
    return;
  }
  spa_data& d = b->buffer->datas[0];
  auto* out = static_cast<float*>(d.data);
  if (out == nullptr) {
    return;
  }
  // Frames fit the buffer at 8 bytes per stereo frame and are capped by the request: for example,
  // maxsize 8192 gives 1024 frames, and a request of 256 cuts that to 256.
  uint32_t frames = d.maxsize / (2 * sizeof(float));
  if (b->requested != 0 && b->requested < frames) {
    frames = static_cast<uint32_t>(b->requested);
  }
  fill(out, frames);
  d.chunk->offset = 0;
  d.chunk->stride = 2 * sizeof(float);
  d.chunk->size = frames * 2 * sizeof(float);
  pw_stream_queue_buffer(stream, b);
}

struct TonePlayer::Impl : StreamBase {
  // Points at the TonePlayer's atomic pitch_, so the test thread can change the tone and the loop
  // thread reads it at the next buffer.
  std::atomic<double>* pitch = nullptr;
  float amplitude = 0.25F;
  // Phase carries across buffers so the sine has no break at buffer edges.
  double phase = 0;
};

TonePlayer::TonePlayer(const std::string& nodeName, double hz, float amplitude)
    : pitch_(hz), impl_(std::make_unique<Impl>()) {
  impl_->pitch = &pitch_;
  impl_->amplitude = amplitude;
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.process = [](void* data) {
      auto* self = static_cast<Impl*>(data);
      playNextBuffer(self->stream, [self](float* out, uint32_t frames) {
        // 0 Hz is silence (the sine starts again from zero at the next pitch).
        const double pitchHz = self->pitch->load();
        if (pitchHz <= 0) {
          self->phase = 0;
        }
        // The rate is fixed to the 48000 Hz format offered in open(); for 1000 Hz the step is
        // 2π·1000/48000 ≈ 0.131 rad per frame.
        const double step = 2 * std::numbers::pi * pitchHz / 48000.0;
        for (uint32_t i = 0; i < frames; ++i) {
          const auto v =
              pitchHz > 0 ? static_cast<float>(self->amplitude * std::sin(self->phase)) : 0.0F;
          out[2 * i] = out[2 * i + 1] = v;
          // fmod keeps the phase within [0, 2π), so it never grows large enough to lose precision.
          self->phase = std::fmod(self->phase + step, 2 * std::numbers::pi);
        }
      });
    };
    return e;
  }();
  impl_->open(nodeName, PW_DIRECTION_OUTPUT, &events, impl_.get());
}

TonePlayer::~TonePlayer() {
  impl_->close();
}

bool TonePlayer::started() const {
  return impl_->connected;
}

struct NoisePlayer::Impl : StreamBase {
  float amplitude = 0.25F;
  // A nonzero seed keeps the xorshift state nonzero forever.
  uint32_t state = 0x2545F491U;  // xorshift: the same noise in every run
};

NoisePlayer::NoisePlayer(const std::string& nodeName, float amplitude)
    : impl_(std::make_unique<Impl>()) {
  impl_->amplitude = amplitude;
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.process = [](void* data) {
      auto* self = static_cast<Impl*>(data);
      playNextBuffer(self->stream, [self](float* out, uint32_t frames) {
        for (uint32_t i = 0; i < frames; ++i) {
          // A 32-bit xorshift with shifts 13, 17, 5; the unsigned type makes the shifts wrap.
          self->state ^= self->state << 13;
          self->state ^= self->state >> 17;
          self->state ^= self->state << 5;
          // Maps the state's range 1..4294967295 to about -1..1 before scaling by the amplitude.
          const float unit = static_cast<float>(self->state) / 4294967295.0F * 2.0F - 1.0F;
          out[2 * i] = out[2 * i + 1] = self->amplitude * unit;
        }
      });
    };
    return e;
  }();
  impl_->open(nodeName, PW_DIRECTION_OUTPUT, &events, impl_.get());
}

NoisePlayer::~NoisePlayer() {
  impl_->close();
}

bool NoisePlayer::started() const {
  return impl_->connected;
}

struct Recorder::Impl : StreamBase {
  mutable std::mutex mutex;
  // Only the first channel of each frame is kept. The mutex guards it because process() appends on
  // the loop thread while the test thread reads.
  std::vector<float> left;
};

Recorder::Recorder(const std::string& nodeName) : impl_(std::make_unique<Impl>()) {
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.process = [](void* data) {
      auto* self = static_cast<Impl*>(data);
      pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
      if (b == nullptr) {
        return;
      }
      const spa_data& d = b->buffer->datas[0];
      if (d.data != nullptr && d.chunk != nullptr) {
        // Reads from the chunk's offset, and the frame count comes from the chunk's size at 8
        // bytes per stereo frame.
        const auto* in =
            reinterpret_cast<const float*>(static_cast<const uint8_t*>(d.data) + d.chunk->offset);
        const uint32_t frames = d.chunk->size / (2 * sizeof(float));
        std::lock_guard lock(self->mutex);
        for (uint32_t i = 0; i < frames; ++i) {
          self->left.push_back(in[2 * i]);
        }
      }
      pw_stream_queue_buffer(self->stream, b);
    };
    return e;
  }();
  impl_->open(nodeName, PW_DIRECTION_INPUT, &events, impl_.get());
}

Recorder::~Recorder() {
  impl_->close();
}

bool Recorder::started() const {
  return impl_->connected;
}

void Recorder::clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->left.clear();
}

std::size_t Recorder::frames() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->left.size();
}

// Returns a copy taken under the lock, so the caller can keep it while recording continues.
std::vector<float> Recorder::left() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->left;
}

// ---- analysis
// ----------------------------------------------------------------------------------------

double peakLevel(const std::vector<float>& samples) {
  // The peak of each 20 ms, and the median of those: a quantum of silence (a late cycle) or the
  // filter ringing after it moves a few of them, not the median.
  constexpr std::size_t kChunk = 960;
  // A trailing part shorter than 960 samples (20 ms at 48000 Hz) is ignored.
  std::vector<float> peaks;
  for (std::size_t start = 0; start + kChunk <= samples.size(); start += kChunk) {
    float peak = 0;
    for (std::size_t i = start; i < start + kChunk; ++i) {
      peak = std::max(peak, std::fabs(samples[i]));
    }
    peaks.push_back(peak);
  }
  // Fewer than 960 samples yields -240 dB, the same as the floor below.
  if (peaks.empty()) {
    return -240.0;
  }
  // For an even count this picks the upper middle: with 4 peaks it takes index 2.
  std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2),
                   peaks.end());
  const float median = peaks[peaks.size() / 2];
  // The 1e-12 floor makes pure silence -240 dB instead of negative infinity.
  return 20 * std::log10(std::max(static_cast<double>(median), 1e-12));
}

// 10·log10 of the mean square is the RMS level in dB, so a full-scale sine gives about -3.01 dB;
// empty input hits the 1e-24 floor at -240 dB.
double rmsLevel(const std::vector<float>& samples) {
  double sum = 0;
  for (const float x : samples) {
    sum += static_cast<double>(x) * static_cast<double>(x);
  }
  const double mean = samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
  return 10 * std::log10(std::max(mean, 1e-24));
}

// Counts the longest run of consecutive samples below 1e-4 (-80 dB); at 48000 Hz a run of 480
// samples is 10 ms.
std::size_t longestSilence(const std::vector<float>& samples) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const float x : samples) {
    run = std::fabs(x) < 1e-4F ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace zr::testing
