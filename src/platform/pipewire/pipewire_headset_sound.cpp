/*
 * Runs a PipeWire client on its own thread loop that keeps the headset's equaliser filter chain
 * and microphone echo-cancel module in step with the server. It mirrors every registry global,
 * with full properties for nodes and devices, and after each change reconcile does four things:
 * loads or unloads the modules, links their nodes to the headset, sends gains, and steers the
 * default sink and source. Other threads only post closures, which run on the wake event, and read
 * a state published under stateMutex. A retry timer reconnects while no server is up.
 */
#include "platform/pipewire/pipewire_headset_sound.h"

// The sound library's calls are C macros that cast with C syntax; they expand in this file.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include <pipewire/data-loop.h>
#include <pipewire/extensions/metadata.h>
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <signal.h>
#include <spa/param/audio/format-utils.h>
#include <spa/param/param.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>
#include <spa/pod/parser.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/util/log.h"
#include "platform/pipewire/default_output.h"
#include "platform/pipewire/echo_cancel_graph.h"
#include "platform/pipewire/equaliser_graph.h"

namespace zr::platform::pipewire {

namespace {

// Marks the filter's nodes with the process that made them, so a copy that finds them can tell
// a live owner from a killed one.
constexpr const char* kOwnerKey = "zr.owner.pid";

// Entries with a null key or value are skipped. For a duplicate key the first entry stays, since
// emplace does not overwrite.
Properties propertiesOf(const spa_dict* dict) {
  Properties out;
  if (dict == nullptr) {
    return out;
  }
  for (uint32_t i = 0; i < dict->n_items; ++i) {
    const spa_dict_item& item = dict->items[i];
    if (item.key != nullptr && item.value != nullptr) {
      out.emplace(item.key, item.value);
    }
  }
  return out;
}

// Returns a copy, which is empty when the key is absent, so a missing value and an empty value
// look the same to callers.
std::string valueOf(const Properties& props, std::string_view key) {
  const auto it = props.find(key);
  return it == props.end() ? std::string{} : it->second;
}

// Reads decimal only: "42" gives 42, while "42 ", "-1" or an empty value gives nullopt.
std::optional<uint32_t> idOf(const Properties& props, std::string_view key) {
  const std::string text = valueOf(props, key);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool processRuns(pid_t pid) {
  // Signal 0 only checks that the process exists. EPERM means it exists but belongs to someone
  // else. A pid of zero or below would address process groups, so it counts as not running.
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

timespec timespecOf(std::chrono::milliseconds ms) {
  // For example, 1500 ms becomes 1 s and 500000000 ns.
  timespec t{};
  t.tv_sec = static_cast<time_t>(ms.count() / 1000);
  t.tv_nsec = static_cast<long>((ms.count() % 1000) * 1000000);
  return t;
}

}  // namespace

struct PipewireHeadsetSound::Impl {
  struct Global {
    std::string type;
    Properties props;
    bool info = false;  // props hold the object's full properties (nodes and devices)
  };
  // A node or device bound to hear its full properties (the registry gives only a few).
  struct Bound {
    // The static event tables receive the Bound as their data; self leads back to the adapter, and
    // id says which global the event is about.
    Impl* self = nullptr;
    uint32_t id = 0;
    pw_proxy* proxy = nullptr;
    // This hook must be removed before the proxy is destroyed, which unbind does in that order.
    spa_hook hook{};
  };

  SoundOptions options;
  // Set in start to the sink's name plus ".output"; it names the filter's playback side.
  std::string outputNode;
  MicNames micNames;
  bool micInstalled = false;
  // Compared as text against the kOwnerKey value of nodes, so this process's own filter nodes are
  // recognised.
  std::string ownerPid = std::to_string(::getpid());

  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  // Event source whose callback runs runPosted on the loop thread; post and the error handler
  // signal it.
  spa_source* wake = nullptr;
  // Fires every options.retry and calls retry, which connects only while there is no core.
  spa_source* retryTimer = nullptr;

  // Loop thread only.
  pw_core* core = nullptr;
  spa_hook coreHook{};
  pw_registry* registry = nullptr;
  spa_hook registryHook{};
  // The sequence numbers of the two syncs that follow connecting. synced becomes true only after
  // infoSync is done, and before that reconcile only publishes.
  int initialSync = -1;
  int infoSync = -1;
  bool synced = false;
  bool connectionLost = false;
  // The adapter is ending: what the server still announces changes nothing (no filter is
  // loaded again, the default is not taken again).
  bool closing = false;
  // Every registry object by id. Nodes and devices also get their info properties merged in once
  // they are bound.
  std::map<uint32_t, Global> globals;
  std::map<uint32_t, std::unique_ptr<Bound>> bound;
  pw_metadata* metadata = nullptr;
  spa_hook metadataHook{};
  uint32_t metadataId = SPA_ID_INVALID;
  // configured holds the raw JSON value of the configured-sink key; current holds the node name
  // taken from the default-sink key.
  std::optional<std::string> configured;
  std::optional<std::string> current;
  pw_impl_module* module = nullptr;
  spa_hook moduleHook{};
  std::string moduleFailure;
  // The equaliser's sink-side node, which carries the gains. Param events are forwarded only from
  // this node.
  uint32_t filterNodeId = SPA_ID_INVALID;
  // Nodes already sent a PortConfig, so each appearance of a node is configured once; the entry is
  // erased when the node goes away.
  std::set<uint32_t> portsConfigured;
  std::vector<pw_proxy*> links;
  // Port pairs already asked for but perhaps not yet announced. They keep the same link from being
  // requested twice in a row.
  std::set<std::pair<uint32_t, uint32_t>> requestedLinks;
  std::optional<audio::BandGains> wanted;
  // Starts true because the filter's load arguments already carry the gains; setEqualiser clears
  // it to force a send.
  bool gainsSent = true;
  DefaultOutputKeeper keeper;
  // The microphone's processing (loop thread only).
  audio::MicProcessing wantedMic;
  pw_impl_module* micModule = nullptr;
  spa_hook micModuleHook{};
  bool micModuleNoise = false;  // the noise suppression the loaded module was given
  std::string micModuleFailure;
  std::vector<pw_proxy*> micLinks;
  std::set<std::pair<uint32_t, uint32_t>> micRequestedLinks;
  std::optional<std::string> configuredSource;
  std::optional<std::string> currentSource;
  DefaultOutputKeeper micKeeper;
  // A read of the filter's gains: the enumeration's number, the sync that follows it.
  int readEnum = -1;
  int readSync = -1;
  bool readDone = false;                      // under stateMutex
  std::optional<audio::BandGains> readGains;  // under stateMutex

  // Posted work, taken on the loop thread.
  std::mutex queueMutex;
  std::vector<std::function<void()>> queue;

  // What other threads see.
  mutable std::mutex stateMutex;
  std::condition_variable stateChanged;
  audio::HostSoundState published;
  // Set once the first sync round ends, or whenever publish runs without a core, so waitSettled
  // never waits on a missing server.
  bool settled = false;
  // The highest sync sequence answered so far. flush and the destructor wait until it reaches
  // their own sync.
  uint64_t flushed = 0;
  uint64_t flushRequested = 0;
  std::mutex listenerMutex;
  // Called when the published state changes, under listenerMutex but outside stateMutex, so it may
  // call state().
  std::function<void()> listener;

  // ---- set-up and tear-down (loop lock held) -------------------------------------------------

  void connect() {
    // Does nothing while connected, because the retry timer calls this repeatedly.
    if (core != nullptr) {
      return;
    }
    core = pw_context_connect(context, nullptr, 0);
    if (core == nullptr) {
      // Publishing without a core reports server as false and marks the state settled.
      publish();
      return;
    }
    // The event table is built once and shared by all instances; the instance arrives as the
    // callback data.
    static const pw_core_events coreEvents = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.done = [](void* data, uint32_t id, int seq) { static_cast<Impl*>(data)->done(id, seq); };
      e.error = [](void* data, uint32_t id, int, int res, const char* message) {
        static_cast<Impl*>(data)->error(id, res, message);
      };
      return e;
    }();
    pw_core_add_listener(core, &coreHook, &coreEvents, this);
    registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    static const pw_registry_events registryEvents = [] {
      pw_registry_events e{};
      e.version = PW_VERSION_REGISTRY_EVENTS;
      e.global = [](void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                    const spa_dict* props) { static_cast<Impl*>(data)->added(id, type, props); };
      e.global_remove = [](void* data, uint32_t id) { static_cast<Impl*>(data)->removed(id); };
      return e;
    }();
    pw_registry_add_listener(registry, &registryHook, &registryEvents, this);
    // When this sync is answered, the registry has sent every global that existed at connection
    // time.
    initialSync = pw_core_sync(core, PW_ID_CORE, 0);
  }

  void disconnect() {
    // Modules go first, then metadata, registry, core and bound proxies. Every per-connection
    // field is reset so that connect starts clean against a new server.
    unloadFilter();
    unloadMic();
    if (metadata != nullptr) {
      spa_hook_remove(&metadataHook);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(metadata));
      metadata = nullptr;
    }
    metadataId = SPA_ID_INVALID;
    configured.reset();
    current.reset();
    configuredSource.reset();
    currentSource.reset();
    if (registry != nullptr) {
      spa_hook_remove(&registryHook);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
      registry = nullptr;
    }
    if (core != nullptr) {
      spa_hook_remove(&coreHook);
      pw_core_disconnect(core);
      core = nullptr;
    }
    while (!bound.empty()) {
      unbind(bound.begin()->first);
    }
    globals.clear();
    portsConfigured.clear();
    synced = false;
    connectionLost = false;
    // The keepers are reset too, so nothing held for the old server is released into a new one.
    keeper = DefaultOutputKeeper{};
    micKeeper = DefaultOutputKeeper{};
  }

  void loadFilter(const std::string& headsetNode) {
    EqualiserNames names{options.sinkNode, outputNode, options.description, headsetNode};
    // The equaliser starts from the wanted gains, or from a default BandGains when the equaliser
    // is off.
    const std::string arguments =
        equaliserModuleArguments(names, wanted.value_or(audio::BandGains{}));
    // The owner's pid rides on the nodes' properties (see kOwnerKey).
    std::string marked = arguments;
    // The owner line is inserted just after the first "capture.props = {" and the first
    // "playback.props = {". For example, it becomes "    zr.owner.pid = \"1234\"". A side not
    // found in the text is left unmarked.
    const std::string mark = std::string("    ") + kOwnerKey + " = " + quoted(ownerPid) + "\n";
    for (const std::string& side :
         {std::string("capture.props = {\n"), std::string("playback.props = {\n")}) {
      const std::size_t at = marked.find(side);
      if (at != std::string::npos) {
        marked.insert(at + side.size(), mark);
      }
    }
    // The module is loaded into this process's own context, so its nodes exist only while this
    // client stays connected.
    module =
        pw_context_load_module(context, "libpipewire-module-filter-chain", marked.c_str(), nullptr);
    if (module == nullptr) {
      // The errno text is kept so that publish can report it as the failure while the headset is
      // present.
      moduleFailure = std::strerror(errno);
      log::warning("headset sound: the equaliser filter could not be loaded: " + moduleFailure);
      return;
    }
    moduleFailure.clear();
    gainsSent = true;  // the arguments carry the gains
    static const pw_impl_module_events moduleEvents = [] {
      pw_impl_module_events e{};
      e.version = PW_VERSION_IMPL_MODULE_EVENTS;
      // The module ends itself when its connection to the server breaks.
      e.destroy = [](void* data) {
        auto* self = static_cast<Impl*>(data);
        spa_hook_remove(&self->moduleHook);
        self->module = nullptr;
        // The links pointed at the module's nodes, so they are dropped along with it.
        self->dropFilterProxies();
      };
      return e;
    }();
    pw_impl_module_add_listener(module, &moduleHook, &moduleEvents, this);
  }

  void dropFilterProxies() {
    // Destroys only the link proxies this client made. Clearing requestedLinks lets the next
    // reconcile ask for them again.
    filterNodeId = SPA_ID_INVALID;
    for (pw_proxy* link : links) {
      pw_proxy_destroy(link);
    }
    links.clear();
    requestedLinks.clear();
  }

  void unloadFilter() {
    dropFilterProxies();
    if (module != nullptr) {
      // The hook is removed and the pointer cleared before the module is destroyed, so its destroy
      // handler does not run for an unload made here.
      spa_hook_remove(&moduleHook);
      pw_impl_module* m = module;
      module = nullptr;
      pw_impl_module_destroy(m);
    }
  }

  // The module takes its settings when it is loaded: a change of noise suppression loads it
  // anew (the processed microphone is gone for the moment the module needs to start again).
  void loadMic(const std::string& headsetCaptureNode) {
    MicNames names = micNames;
    names.headsetNode = headsetCaptureNode;
    // Unlike loadFilter, the owner mark goes to the echo-cancel builder as a single property line.
    const std::string mark = std::string(kOwnerKey) + " = " + quoted(ownerPid);
    const std::string arguments =
        echoCancelModuleArguments(names, wantedMic.noiseSuppression, mark);
    micModule = pw_context_load_module(context, "libpipewire-module-echo-cancel", arguments.c_str(),
                                       nullptr);
    if (micModule == nullptr) {
      micModuleFailure = std::strerror(errno);
      log::warning("headset sound: the microphone's processing could not be loaded: " +
                   micModuleFailure);
      return;
    }
    micModuleFailure.clear();
    // Records the setting the module was loaded with, so reconcileMic can tell when a change of
    // noise suppression needs a reload.
    micModuleNoise = wantedMic.noiseSuppression;
    static const pw_impl_module_events moduleEvents = [] {
      pw_impl_module_events e{};
      e.version = PW_VERSION_IMPL_MODULE_EVENTS;
      e.destroy = [](void* data) {
        auto* self = static_cast<Impl*>(data);
        spa_hook_remove(&self->micModuleHook);
        self->micModule = nullptr;
        self->dropMicProxies();
      };
      return e;
    }();
    pw_impl_module_add_listener(micModule, &micModuleHook, &moduleEvents, this);
  }

  void dropMicProxies() {
    for (pw_proxy* link : micLinks) {
      pw_proxy_destroy(link);
    }
    micLinks.clear();
    micRequestedLinks.clear();
  }

  void unloadMic() {
    dropMicProxies();
    if (micModule != nullptr) {
      spa_hook_remove(&micModuleHook);
      pw_impl_module* m = micModule;
      micModule = nullptr;
      // The module frees its streams one by one while the others may still be processing on
      // the data thread, whose callbacks then use a stream already gone (a crash seen when the
      // module went while sound flowed). The data thread is held for that moment; the
      // equaliser's processing pauses with it, for the time the module takes to go.
      pw_data_loop* data = pw_context_get_data_loop(context);
      pw_data_loop_stop(data);
      pw_impl_module_destroy(m);
      pw_data_loop_start(data);
    }
  }

  // ---- server events (loop thread) -----------------------------------------------------------

  void done(uint32_t id, int seq) {
    // Only core syncs matter here; other objects' done events are ignored.
    if (id != PW_ID_CORE) {
      return;
    }
    if (seq == initialSync) {
      // The full properties of what the registry listed arrive before this second answer.
      infoSync = pw_core_sync(core, PW_ID_CORE, 0);
    }
    // The first reconcile runs only after the full properties have arrived. Setting settled
    // releases waitSettled.
    if (seq == infoSync) {
      synced = true;
      reconcile();
      {
        std::lock_guard lock(stateMutex);
        settled = true;
      }
      stateChanged.notify_all();
    }
    // The enumerated params arrived before this answer, so readGains is final by now and gains()
    // can return.
    if (seq == readSync) {
      std::lock_guard lock(stateMutex);
      readSync = -1;
      readDone = true;
    }
    // Flushes are answered in order: every sync done so far covers the work posted before it.
    {
      std::lock_guard lock(stateMutex);
      // The sequence goes through uint32_t, the same conversion that flush and the destructor use,
      // so both sides compare equal values. max keeps the value rising.
      flushed = std::max(flushed, static_cast<uint64_t>(static_cast<uint32_t>(seq)));
    }
    stateChanged.notify_all();
    // Wakes the destructor's timed wait, which holds the loop lock.
    pw_thread_loop_signal(loop, false);
  }

  void error(uint32_t id, int res, const char* message) {
    // -EPIPE on the core means the connection broke.
    if (id == PW_ID_CORE && res == -EPIPE) {
      // The server went away: start over once it is back (torn down outside this callback).
      connectionLost = true;
      // Teardown happens in runPosted, on the next wake, because disconnecting inside the core's
      // own error callback is avoided.
      pw_loop_signal_event(pw_thread_loop_get_loop(loop), wake);
      return;
    }
    // Requests about objects that went away meanwhile (a port renewed, a node removed) are
    // answered with an error too; they are retried from the next announcement.
    log::trace(std::string("headset sound: the sound server refused a request: ") +
               (message != nullptr ? message : "") + " (" + std::strerror(-res) + ")");
  }

  void added(uint32_t id, const char* type, const spa_dict* props) {
    // Only the first metadata object named "default" is bound; later ones are recorded but
    // ignored.
    Global g{type != nullptr ? type : "", propertiesOf(props)};
    if (g.type == PW_TYPE_INTERFACE_Metadata &&
        valueOf(g.props, PW_KEY_METADATA_NAME) == "default" && metadata == nullptr) {
      bindMetadata(id);
    }
    // Nodes and devices are bound because the registry gives only some of their properties. Other
    // types keep the registry properties alone.
    const bool wantsInfo = g.type == PW_TYPE_INTERFACE_Node || g.type == PW_TYPE_INTERFACE_Device;
    globals[id] = std::move(g);
    if (wantsInfo) {
      bind(id, globals[id].type);
    }
    // Before the first sync finishes, additions are only recorded; reconcile runs once, from done.
    if (synced) {
      reconcile();
    }
  }

  void bind(uint32_t id, const std::string& type) {
    // The interface version is chosen by type: node or device.
    const bool node = type == PW_TYPE_INTERFACE_Node;
    auto* proxy = static_cast<pw_proxy*>(pw_registry_bind(
        registry, id, type.c_str(), node ? PW_VERSION_NODE : PW_VERSION_DEVICE, 0));
    // Without a proxy, info stays false, so the global is never matched as the headset or swept.
    if (proxy == nullptr) {
      return;
    }
    auto b = std::make_unique<Bound>();
    b->self = this;
    b->id = id;
    b->proxy = proxy;
    if (node) {
      static const pw_node_events nodeEvents = [] {
        pw_node_events e{};
        e.version = PW_VERSION_NODE_EVENTS;
        e.info = [](void* data, const pw_node_info* info) {
          auto* me = static_cast<Bound*>(data);
          me->self->info(me->id, info->props);
        };
        e.param = [](void* data, int seq, uint32_t paramId, uint32_t, uint32_t,
                     const spa_pod* pod) {
          auto* me = static_cast<Bound*>(data);
          // Only the filter node's params can answer a gains read, so all other nodes' params are
          // dropped here.
          if (me->id == me->self->filterNodeId) {
            me->self->param(seq, paramId, pod);
          }
        };
        return e;
      }();
      pw_node_add_listener(reinterpret_cast<pw_node*>(proxy), &b->hook, &nodeEvents, b.get());
    } else {
      static const pw_device_events deviceEvents = [] {
        pw_device_events e{};
        e.version = PW_VERSION_DEVICE_EVENTS;
        e.info = [](void* data, const pw_device_info* info) {
          auto* me = static_cast<Bound*>(data);
          me->self->info(me->id, info->props);
        };
        return e;
      }();
      pw_device_add_listener(reinterpret_cast<pw_device*>(proxy), &b->hook, &deviceEvents, b.get());
    }
    bound[id] = std::move(b);
  }

  void unbind(uint32_t id) {
    // Ids that were never bound, such as ports and links, return at once.
    const auto it = bound.find(id);
    if (it == bound.end()) {
      return;
    }
    spa_hook_remove(&it->second->hook);
    pw_proxy_destroy(it->second->proxy);
    bound.erase(it);
  }

  void info(uint32_t id, const spa_dict* props) {
    const auto it = globals.find(id);
    // An info event for a global already removed is ignored.
    if (it == globals.end() || props == nullptr) {
      return;
    }
    // New keys are merged over the registry properties rather than replacing them, so
    // registry-only keys survive, and a later info event overwrites the keys it carries.
    for (auto& [key, value] : propertiesOf(props)) {
      it->second.props[key] = value;
    }
    it->second.info = true;
    // Runs on every info event; the portsConfigured guard makes it act once per node.
    configurePorts(id, it->second.props);
    if (synced) {
      reconcile();
    }
  }

  // The filters' sides get one port per channel as soon as they appear (the equaliser's in
  // stereo, the microphone's in mono). A session manager would do the same; where none runs (or
  // before it does) the filters could not be linked.
  void configurePorts(uint32_t id, const Properties& props) {
    const std::string name = valueOf(props, PW_KEY_NODE_NAME);
    const bool equaliser = name == options.sinkNode || name == outputNode;
    const bool mic = name == micNames.sourceNode || name == micNames.captureNode ||
                     name == micNames.referenceNode;
    // Only nodes carrying this process's pid and one of the filter names are configured, so a copy
    // never reconfigures another copy's nodes.
    if (!isOurs(props) || (!equaliser && !mic) || portsConfigured.contains(id)) {
      return;
    }
    // The equaliser's sink side and the microphone's capture and reference sides take sound in.
    // The equaliser's output and the processed source give it out.
    const bool input =
        name == options.sinkNode || name == micNames.captureNode || name == micNames.referenceNode;
    const auto it = bound.find(id);
    if (it == bound.end()) {
      return;
    }
    // Marked before the request goes out; a refused request is logged by error and not retried for
    // that node.
    portsConfigured.insert(id);
    uint8_t buffer[1024];
    spa_pod_builder b{};
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    spa_audio_info_raw info{};
    // Planar 32-bit float at 48000 Hz: two ports, FL and FR, for the equaliser, and one mono port
    // for the microphone's nodes.
    info.format = SPA_AUDIO_FORMAT_F32P;
    info.rate = 48000;
    if (equaliser) {
      info.channels = 2;
      info.position[0] = SPA_AUDIO_CHANNEL_FL;
      info.position[1] = SPA_AUDIO_CHANNEL_FR;
    } else {
      info.channels = 1;
      info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    }
    spa_pod_frame frame{};
    spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_ParamPortConfig, SPA_PARAM_PortConfig);
    spa_pod_builder_add(&b, SPA_PARAM_PORT_CONFIG_direction,
                        SPA_POD_Id(input ? SPA_DIRECTION_INPUT : SPA_DIRECTION_OUTPUT),
                        SPA_PARAM_PORT_CONFIG_mode, SPA_POD_Id(SPA_PARAM_PORT_CONFIG_MODE_dsp), 0);
    spa_pod_builder_prop(&b, SPA_PARAM_PORT_CONFIG_format, 0);
    spa_format_audio_raw_build(&b, SPA_PARAM_Format, &info);
    auto* pod = static_cast<spa_pod*>(spa_pod_builder_pop(&b, &frame));
    pw_node_set_param(reinterpret_cast<pw_node*>(it->second->proxy), SPA_PARAM_PortConfig, 0, pod);
  }

  pw_node* filterNode() const {
    // Null when the filter node is unknown or has no proxy, so sendGains and gains() skip it.
    const auto it = bound.find(filterNodeId);
    return it == bound.end() ? nullptr : reinterpret_cast<pw_node*>(it->second->proxy);
  }

  void removed(uint32_t id) {
    globals.erase(id);
    // When the default metadata disappears, the known default names go with it.
    if (id == metadataId && metadata != nullptr) {
      spa_hook_remove(&metadataHook);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(metadata));
      metadata = nullptr;
      metadataId = SPA_ID_INVALID;
      configured.reset();
      current.reset();
      configuredSource.reset();
      currentSource.reset();
    }
    unbind(id);
    // A node id that comes back later gets its ports configured afresh.
    portsConfigured.erase(id);
    if (id == filterNodeId) {
      filterNodeId = SPA_ID_INVALID;
    }
    if (synced) {
      reconcile();
    }
  }

  void bindMetadata(uint32_t id) {
    // metadataId is set only when binding succeeds; until then another "default" metadata may
    // still be bound.
    metadata = static_cast<pw_metadata*>(
        pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
    if (metadata == nullptr) {
      return;
    }
    metadataId = id;
    static const pw_metadata_events metadataEvents = [] {
      pw_metadata_events e{};
      e.version = PW_VERSION_METADATA_EVENTS;
      e.property = [](void* data, uint32_t subject, const char* key, const char*,
                      const char* value) {
        static_cast<Impl*>(data)->metadataProperty(subject, key, value);
        return 0;
      };
      return e;
    }();
    pw_metadata_add_listener(metadata, &metadataHook, &metadataEvents, this);
  }

  void metadataProperty(uint32_t subject, const char* key, const char* value) {
    // Only global properties (subject PW_ID_CORE) carry the defaults; per-object entries are
    // ignored.
    if (subject != PW_ID_CORE) {
      return;
    }
    std::optional<std::string> v;
    // A null value means the key was deleted, and it is stored as nullopt.
    if (value != nullptr) {
      v = value;
    }
    if (key == nullptr) {  // everything cleared
      configured.reset();
      current.reset();
      configuredSource.reset();
      currentSource.reset();
    } else if (key == kConfiguredSinkKey) {
      // The configured keys keep their raw JSON; the default keys keep only the node name taken
      // from it.
      configured = v;
    } else if (key == kDefaultSinkKey) {
      current = v ? nodeNameInValue(*v) : std::nullopt;
    } else if (key == kConfiguredSourceKey) {
      configuredSource = v;
    } else if (key == kDefaultSourceKey) {
      currentSource = v ? nodeNameInValue(*v) : std::nullopt;
    } else {
      // Keys that are not about the defaults change nothing, so no reconcile follows.
      return;
    }
    if (synced) {
      reconcile();
    }
  }

  // ---- what the adapter keeps true (loop thread) ---------------------------------------------

  bool isOurs(const Properties& props) const { return valueOf(props, kOwnerKey) == ownerPid; }

  bool isFilterName(const std::string& name) const {
    // All five filter names count, so a filter node of any copy is never taken for the headset.
    return name == options.sinkNode || name == outputNode || name == micNames.sourceNode ||
           name == micNames.captureNode || name == micNames.referenceNode;
  }

  // Filter nodes of these names made by another copy: removed when that copy no longer runs.
  // True when a live copy owns one (this copy then creates nothing).
  bool sweepForeignFilters() {
    bool liveOwner = false;
    std::vector<uint32_t> stale;
    for (const auto& [id, g] : globals) {
      const std::string name = valueOf(g.props, PW_KEY_NODE_NAME);
      // Full info is required because the owner key may not be among the registry's few
      // properties.
      if (g.type != PW_TYPE_INTERFACE_Node || !g.info || !isFilterName(name) || isOurs(g.props)) {
        continue;
      }
      pid_t owner = 0;
      const std::string text = valueOf(g.props, kOwnerKey);
      // A node whose owner cannot be parsed keeps owner 0, which counts as not running, so a
      // filter-named node without a mark is removed.
      std::from_chars(text.data(), text.data() + text.size(), owner);
      if (processRuns(owner)) {
        liveOwner = true;
      } else {
        stale.push_back(id);
      }
    }
    for (const uint32_t id : stale) {
      log::trace("headset sound: removing a filter node left by a copy that no longer runs");
      // This asks the server to destroy the node; globals changes only when the server announces
      // the removal.
      pw_registry_destroy(registry, id);
    }
    return liveOwner;
  }

  // The headset's playback device, or (capture) its microphone.
  std::optional<uint32_t> findHeadsetNode(bool capture = false) const {
    // The first matching node in id order wins. A node's device properties are found through its
    // device.id.
    for (const auto& [id, g] : globals) {
      if (g.type != PW_TYPE_INTERFACE_Node || !g.info || isOurs(g.props) ||
          isFilterName(valueOf(g.props, PW_KEY_NODE_NAME))) {
        continue;
      }
      Properties device;
      if (const std::optional<uint32_t> deviceId = idOf(g.props, PW_KEY_DEVICE_ID)) {
        if (const auto it = globals.find(*deviceId); it != globals.end()) {
          device = it->second.props;
        }
      }
      if (capture ? isHeadsetCapture(g.props, device, options.headset)
                  : isHeadsetPlayback(g.props, device, options.headset)) {
        return id;
      }
    }
    return std::nullopt;
  }

  std::optional<uint32_t> findNode(const std::string& name, bool ours) const {
    // A foreign node counts only when its owner mark names a running process; a missing mark
    // parses as 0 and is skipped.
    const auto ownerOf = [](const auto& props) {
      pid_t owner = 0;
      const std::string text = valueOf(props, kOwnerKey);
      std::from_chars(text.data(), text.data() + text.size(), owner);
      return owner;
    };
    for (const auto& [id, g] : globals) {
      if (g.type == PW_TYPE_INTERFACE_Node && valueOf(g.props, PW_KEY_NODE_NAME) == name &&
          (!ours || isOurs(g.props))) {
        if (ours || processRuns(ownerOf(g.props))) {
          return id;
        }
      }
    }
    return std::nullopt;
  }

  // The node's ports of one direction (the monitor ports, or the others): audio channel ->
  // port id.
  std::map<std::string, uint32_t> portsOf(uint32_t node, const char* direction,
                                          bool monitor = false) const {
    std::map<std::string, uint32_t> out;
    // Ports are keyed by audio.channel, and ports without one share the empty key. When two ports
    // share a channel, the higher id wins.
    for (const auto& [id, g] : globals) {
      if (g.type == PW_TYPE_INTERFACE_Port && idOf(g.props, PW_KEY_NODE_ID) == node &&
          valueOf(g.props, PW_KEY_PORT_DIRECTION) == direction &&
          (valueOf(g.props, PW_KEY_PORT_MONITOR) == "true") == monitor) {
        out[valueOf(g.props, PW_KEY_AUDIO_CHANNEL)] = id;
      }
    }
    return out;
  }

  bool linkExists(uint32_t out, uint32_t in) const {
    for (const auto& [id, g] : globals) {
      if (g.type == PW_TYPE_INTERFACE_Link && idOf(g.props, PW_KEY_LINK_OUTPUT_PORT) == out &&
          idOf(g.props, PW_KEY_LINK_INPUT_PORT) == in) {
        return true;
      }
    }
    return false;
  }

  // Links the filter's output to the headset, channel to channel (all to the one input of a
  // mono device). True when every output port is linked.
  bool linkOutput(uint32_t filterOutput, uint32_t headset) {
    return linkNodes(filterOutput, false, headset, links, requestedLinks);
  }

  // Links the output (or monitor) ports of one node to the input ports of another, channel to
  // channel or all to the one input of a mono node; the links made are kept in `made`. True when
  // every output port is linked.
  bool linkNodes(uint32_t from, bool monitor, uint32_t to, std::vector<pw_proxy*>& made,
                 std::set<std::pair<uint32_t, uint32_t>>& requested) {
    // For example, FL and FR outputs into FL and FR inputs pair by name. Into a mono node with a
    // single input, both outputs go to that input. Into two inputs with other names, nothing is
    // linked and the result is false.
    const auto outs = portsOf(from, "out", monitor);
    const auto ins = portsOf(to, "in");
    // A node whose ports are not announced yet links nothing, and the caller reports that the
    // filter is not applied.
    if (outs.empty() || ins.empty()) {
      return false;
    }
    bool all = true;
    for (const auto& [channel, outPort] : outs) {
      auto it = ins.find(channel);
      if (it == ins.end()) {
        if (ins.size() != 1) {
          all = false;
          continue;
        }
        it = ins.begin();
      }
      const std::pair<uint32_t, uint32_t> pair{outPort, it->second};
      if (linkExists(pair.first, pair.second)) {
        continue;
      }
      // Any link that is only requested, and not yet announced, keeps the result false, so the
      // filter counts as applied only once the server shows every link.
      all = false;
      if (requested.contains(pair)) {
        continue;  // asked for; the server has not announced it yet
      }
      pw_properties* props = pw_properties_new(nullptr, nullptr);
      pw_properties_setf(props, PW_KEY_LINK_OUTPUT_NODE, "%u", from);
      pw_properties_setf(props, PW_KEY_LINK_OUTPUT_PORT, "%u", pair.first);
      pw_properties_setf(props, PW_KEY_LINK_INPUT_NODE, "%u", to);
      pw_properties_setf(props, PW_KEY_LINK_INPUT_PORT, "%u", pair.second);
      auto* link = static_cast<pw_proxy*>(pw_core_create_object(
          core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
      pw_properties_free(props);
      // A failed request is not recorded, so the next reconcile asks for it again.
      if (link != nullptr) {
        made.push_back(link);
        requested.insert(pair);
      }
    }
    return all;
  }

  // Removes the links from the node's monitor ports into another node (the echo reference,
  // when echo cancellation is switched off).
  void unlinkMonitor(uint32_t from, uint32_t to) {
    // Link globals are matched by port ids, so this also removes monitor links made by others
    // between the same two nodes.
    const auto outs = portsOf(from, "out", true);
    const auto ins = portsOf(to, "in");
    for (const auto& [id, g] : globals) {
      if (g.type != PW_TYPE_INTERFACE_Link) {
        continue;
      }
      const std::optional<uint32_t> out = idOf(g.props, PW_KEY_LINK_OUTPUT_PORT);
      const std::optional<uint32_t> in = idOf(g.props, PW_KEY_LINK_INPUT_PORT);
      const auto isOut = [&](const auto& entry) { return entry.second == out; };
      const auto isIn = [&](const auto& entry) { return entry.second == in; };
      if (std::any_of(outs.begin(), outs.end(), isOut) &&
          std::any_of(ins.begin(), ins.end(), isIn)) {
        // The pair is forgotten, so switching echo cancellation back on requests the link anew.
        micRequestedLinks.erase({*out, *in});
        pw_registry_destroy(registry, id);
      }
    }
  }

  void sendGains() {
    pw_node* node = filterNode();
    // Nothing is sent without a bound filter node or while no change is pending; gainsSent stays
    // false until the node appears.
    if (node == nullptr || gainsSent) {
      return;
    }
    const audio::BandGains gains = wanted.value_or(audio::BandGains{});
    uint8_t buffer[2048];
    spa_pod_builder b{};
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    spa_pod_frame object{};
    spa_pod_frame list{};
    // The Props object carries a params struct of alternating names and values, for example
    // "eq0:Gain", 3.0, "eq1:Gain", -2.0, and so on.
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
    spa_pod_builder_prop(&b, SPA_PROP_params, 0);
    spa_pod_builder_push_struct(&b, &list);
    for (int band = 0; band < audio::kBandCount; ++band) {
      const std::string control = gainControl(band);
      spa_pod_builder_string(&b, control.c_str());
      spa_pod_builder_float(&b, gains[static_cast<std::size_t>(band)]);
    }
    spa_pod_builder_pop(&b, &list);
    auto* pod = static_cast<spa_pod*>(spa_pod_builder_pop(&b, &object));
    pw_node_set_param(node, SPA_PARAM_Props, 0, pod);
    gainsSent = true;
  }

  void param(int seq, uint32_t id, const spa_pod* pod) {
    // Only the answer to this adapter's own enumeration is read; other Props events are ignored.
    if (id != SPA_PARAM_Props || seq != readEnum || pod == nullptr) {
      return;
    }
    const spa_pod_prop* prop = spa_pod_find_prop(pod, nullptr, SPA_PROP_params);
    if (prop == nullptr || !spa_pod_is_struct(&prop->value)) {
      return;
    }
    audio::BandGains gains{};
    int found = 0;
    spa_pod_parser parser{};
    spa_pod_frame frame{};
    spa_pod_parser_pod(&parser, &prop->value);
    if (spa_pod_parser_push_struct(&parser, &frame) < 0) {
      return;
    }
    while (true) {
      const char* name = nullptr;
      // A non-string element ends the walk, as does the end of the struct.
      if (spa_pod_parser_get_string(&parser, &name) < 0) {
        break;
      }
      spa_pod* value = spa_pod_parser_next(&parser);
      if (value == nullptr) {
        break;
      }
      float f = 0;
      double d = 0;
      // A value may come as a float or a double; anything else is skipped along with its name.
      if (spa_pod_get_float(value, &f) < 0) {
        if (spa_pod_get_double(value, &d) < 0) {
          continue;
        }
        f = static_cast<float>(d);
      }
      for (int band = 0; band < audio::kBandCount; ++band) {
        if (gainControl(band) == name) {
          gains[static_cast<std::size_t>(band)] = f;
          ++found;
        }
      }
    }
    // readGains is set only when the count of matched controls reaches the band count; otherwise
    // gains() returns nullopt.
    if (found == audio::kBandCount) {
      std::lock_guard lock(stateMutex);
      readGains = gains;
    }
  }

  void reconcile() {
    // During the destructor, server events no longer reload the filter or take the default again.
    if (closing) {
      return;
    }
    // Until the connection is up and the first sync has finished, only the state is published.
    if (core == nullptr || !synced) {
      publish();
      return;
    }
    const std::optional<uint32_t> headset = findHeadsetNode();
    std::string headsetName;
    if (headset) {
      headsetName = valueOf(globals[*headset].props, PW_KEY_NODE_NAME);
    }
    bool applied = false;
    bool otherCopy = false;
    if (options.role == FilterRole::Own) {
      // The sweep runs first, so that a live copy's filter stops this copy from loading one of its
      // own.
      otherCopy = sweepForeignFilters();
      if (headset && module == nullptr && !otherCopy) {
        loadFilter(headsetName);
      } else if ((!headset || otherCopy) && module != nullptr) {
        // The user's default is handed back before the filter goes, so the default never names a
        // sink about to vanish.
        writeDefault(keeper.release());
        unloadFilter();
      }
      const std::optional<uint32_t> sink = findNode(options.sinkNode, true);
      const std::optional<uint32_t> output = findNode(outputNode, true);
      // The filter node counts only while this copy's module is loaded and its sink side is known.
      filterNodeId = module != nullptr && sink ? *sink : SPA_ID_INVALID;
      if (module != nullptr && headset && output) {
        // Applied requires every output port to be linked to the headset and the sink side to
        // exist.
        applied = linkOutput(*output, *headset) && sink.has_value();
      }
    } else {
      // In the control role the gains go to a sink of that name owned by a live process, and the
      // state reports it applied as soon as that sink exists.
      const std::optional<uint32_t> sink = findNode(options.sinkNode, false);
      filterNodeId = sink ? *sink : SPA_ID_INVALID;
      applied = sink.has_value();
    }
    // Gains are sent after filterNodeId is settled, so a sink that has just appeared gets any
    // pending gains.
    sendGains();
    if (options.role == FilterRole::Own && metadata != nullptr) {
      // The sink's name is offered as the default only while the filter is applied; otherwise it
      // is left empty.
      DefaultOutputView view{configured, current, headsetName, applied ? options.sinkNode : ""};
      writeDefault(keeper.update(view));
    }
    const auto [headsetInput, micApplied] = reconcileMic(headset, otherCopy);
    publish(headset.has_value(), applied, headsetInput, micApplied);
  }

  // The processed microphone follows the headset's capture device and the switches; gives
  // whether the headset's microphone is present and whether the processed one runs from it.
  std::pair<bool, bool> reconcileMic(std::optional<uint32_t> headsetPlayback, bool otherCopy) {
    const std::optional<uint32_t> capture = findHeadsetNode(true);
    const std::string captureName =
        capture ? valueOf(globals[*capture].props, PW_KEY_NODE_NAME) : std::string{};
    // In the control role the microphone is only reported: the headset's capture node is present,
    // and a live source of the processed name exists.
    if (options.role == FilterRole::Control) {
      return {capture.has_value(), findNode(micNames.sourceNode, false).has_value()};
    }
    // The module is wanted only when a capture node exists, any switch is on, the module is
    // installed, and no live copy owns the filters.
    const bool wantedNow = capture && wantedMic.any() && micInstalled && !otherCopy;
    if (!capture) {
      // Clearing the failure lets a module that failed load again once the microphone returns.
      micModuleFailure.clear();  // tried again when the microphone comes back
    }
    if (micModule != nullptr && !wantedNow) {
      // The default input is handed back before the module goes.
      writeDefault(kConfiguredSourceKey, micKeeper.release());
      unloadMic();
    } else if (micModule != nullptr && micModuleNoise != wantedMic.noiseSuppression) {
      // Loaded anew with the other setting; the default input stays with it meanwhile.
      unloadMic();
      loadMic(captureName);
    } else if (micModule == nullptr && wantedNow && micModuleFailure.empty()) {
      // A module that failed to load is not tried at every event of the server again: only
      // once the switches change or the microphone comes back.
      loadMic(captureName);
    }
    bool applied = false;
    const std::optional<uint32_t> source = findNode(micNames.sourceNode, true);
    const std::optional<uint32_t> stream = findNode(micNames.captureNode, true);
    const std::optional<uint32_t> reference = findNode(micNames.referenceNode, true);
    // The capture node is linked only once the module's capture stream and its source side exist.
    if (micModule != nullptr && capture && stream && source) {
      // A virtual source (a loopback of the device) gives its sound through monitor ports only.
      const bool monitorOnly = portsOf(*capture, "out").empty();
      applied = linkNodes(*capture, monitorOnly, *stream, micLinks, micRequestedLinks);
    }
    // Echo cancellation needs the headset's playback, taken from its monitor ports, as a
    // reference; when it is switched off those links are removed.
    if (micModule != nullptr && reference && headsetPlayback) {
      if (wantedMic.echoCancellation) {
        linkNodes(*headsetPlayback, true, *reference, micLinks, micRequestedLinks);
      } else {
        unlinkMonitor(*headsetPlayback, *reference);
      }
    }
    if (metadata != nullptr) {
      // While the module is loaded anew the source keeps the default (same name, back in a
      // moment); it is taken at first only once it runs.
      const bool holdsDefault = applied || (micKeeper.holding() && micModule != nullptr);
      DefaultOutputView view{configuredSource, currentSource, captureName,
                             holdsDefault ? micNames.sourceNode : ""};
      writeDefault(kConfiguredSourceKey, micKeeper.update(view));
    }
    return {capture.has_value(), applied};
  }

  void writeDefault(const std::optional<ConfiguredWrite>& write) {
    writeDefault(kConfiguredSinkKey, write);
  }

  void writeDefault(std::string_view configuredKey, const std::optional<ConfiguredWrite>& write) {
    // No write means no change. A write without a value deletes the key, since the type and value
    // are both passed as null.
    if (!write || metadata == nullptr) {
      return;
    }
    const std::string key(configuredKey);
    pw_metadata_set_property(metadata, PW_ID_CORE, key.c_str(),
                             write->value ? "Spa:String:JSON" : nullptr,
                             write->value ? write->value->c_str() : nullptr);
  }

  std::string descriptionOf(const std::string& name) const {
    // Returns the first node of that name in id order: its description, else its nick, else the
    // bare name.
    for (const auto& [id, g] : globals) {
      if (g.type == PW_TYPE_INTERFACE_Node && valueOf(g.props, PW_KEY_NODE_NAME) == name) {
        for (const char* key : {PW_KEY_NODE_DESCRIPTION, PW_KEY_NODE_NICK}) {
          const std::string text = valueOf(g.props, key);
          if (!text.empty()) {
            return text;
          }
        }
      }
    }
    return name;
  }

  // The default arguments, all false, describe the state before the first sync or without a
  // server.
  void publish(bool headsetOutput = false, bool applied = false, bool headsetInput = false,
               bool micApplied = false) {
    audio::HostSoundState s;
    s.server = core != nullptr;
    s.headsetOutput = headsetOutput;
    s.equaliserApplied = applied;
    s.equaliserOn = wanted.has_value();
    s.filterName = options.description;
    const std::optional<std::string> configuredName =
        configured ? nodeNameInValue(*configured) : std::nullopt;
    // The default in use is preferred over the configured one, whose node name has to be taken
    // from its JSON.
    if (const std::optional<std::string> inUse = current ? current : configuredName) {
      s.defaultOutput = descriptionOf(*inUse);
    }
    // A load failure is shown only in the own role, while the headset is present and no module is
    // loaded.
    if (options.role == FilterRole::Own && headsetOutput && module == nullptr) {
      s.failure = moduleFailure;
    }
    s.micProcessingInstalled = micInstalled;
    s.headsetInput = headsetInput;
    s.micApplied = micApplied;
    s.micName = options.micDescription;
    const std::optional<std::string> configuredInput =
        configuredSource ? nodeNameInValue(*configuredSource) : std::nullopt;
    if (const std::optional<std::string> inUse = currentSource ? currentSource : configuredInput) {
      s.defaultInput = descriptionOf(*inUse);
    }
    if (options.role == FilterRole::Own && headsetInput && micModule == nullptr) {
      s.micFailure = micModuleFailure;
    }
    bool changed = false;
    {
      std::lock_guard lock(stateMutex);
      changed = !(s == published);
      published = s;
      if (core == nullptr) {
        settled = true;  // nothing more to wait for until a server appears
      }
    }
    stateChanged.notify_all();
    // The listener runs only on a real change and outside stateMutex, so it may read state().
    if (changed) {
      std::lock_guard lock(listenerMutex);
      if (listener) {
        listener();
      }
    }
  }

  // ---- posted work ---------------------------------------------------------------------------

  void post(std::function<void()> work) {
    {
      std::lock_guard lock(queueMutex);
      queue.push_back(std::move(work));
    }
    pw_loop_signal_event(pw_thread_loop_get_loop(loop), wake);
  }

  void runPosted() {
    // A lost connection is torn down here, off the error callback. publish then reports no server,
    // and the retry timer reconnects.
    if (connectionLost) {
      log::trace("headset sound: the sound server went away; looking for it again");
      disconnect();
      publish();
    }
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(queueMutex);
      // The queue is swapped out, so work may post more work without deadlock; that work runs at
      // the next wake.
      work.swap(queue);
    }
    for (auto& w : work) {
      w();
    }
  }

  void retry() {
    // Reconnects only while disconnected; the timer also fires harmlessly while connected.
    if (core == nullptr) {
      connect();
    }
  }
};

PipewireHeadsetSound::PipewireHeadsetSound(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<PipewireHeadsetSound> PipewireHeadsetSound::start(
    SoundOptions options, std::optional<audio::BandGains> gains) {
  pw_init(nullptr, nullptr);
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  impl->outputNode = impl->options.sinkNode + ".output";
  impl->micNames = micNamesFor(impl->options.micNode, impl->options.micDescription);
  // value_or evaluates echoCancelInstalled() even when the option is set.
  impl->micInstalled = impl->options.micProcessingInstalled.value_or(echoCancelInstalled());
  impl->wantedMic = impl->options.mic;
  impl->wanted = gains;
  impl->loop = pw_thread_loop_new("zr-headset-sound", nullptr);
  if (impl->loop == nullptr) {
    return nullptr;
  }
  impl->context = pw_context_new(pw_thread_loop_get_loop(impl->loop), nullptr, 0);
  if (impl->context == nullptr) {
    pw_thread_loop_destroy(impl->loop);
    return nullptr;
  }
  Impl* self = impl.get();
  pw_loop* l = pw_thread_loop_get_loop(impl->loop);
  impl->wake = pw_loop_add_event(
      l, [](void* data, uint64_t) { static_cast<Impl*>(data)->runPosted(); }, self);
  impl->retryTimer = pw_loop_add_timer(
      l, [](void* data, uint64_t) { static_cast<Impl*>(data)->retry(); }, self);
  // The timer starts with options.retry as both its first delay and its interval. The first
  // connect happens before the loop thread starts.
  pw_thread_loop_lock(impl->loop);
  timespec first = timespecOf(impl->options.retry);
  timespec interval = first;
  pw_loop_update_timer(l, impl->retryTimer, &first, &interval, false);
  impl->connect();
  pw_thread_loop_unlock(impl->loop);
  // If the thread cannot start, the sources are not destroyed separately; only the context and
  // loop are.
  if (pw_thread_loop_start(impl->loop) < 0) {
    pw_context_destroy(impl->context);
    pw_thread_loop_destroy(impl->loop);
    return nullptr;
  }
  return std::unique_ptr<PipewireHeadsetSound>(new PipewireHeadsetSound(std::move(impl)));
}

PipewireHeadsetSound::~PipewireHeadsetSound() {
  Impl& d = *impl_;
  // The listener is cleared first, so teardown never calls into its owner.
  setListener({});
  pw_thread_loop_lock(d.loop);
  d.closing = true;
  if (d.core != nullptr) {
    // Put the user's default back and unload the filter; then wait (bounded) until the server
    // has taken the change, so nothing is left pointing at the filter.
    d.writeDefault(d.keeper.release());
    d.writeDefault(kConfiguredSourceKey, d.micKeeper.release());
    d.unloadFilter();
    d.unloadMic();
    const int seq = pw_core_sync(d.core, PW_ID_CORE, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(d.stateMutex);
        // The wait ends when the sync is answered, when the connection is gone (cleared by
        // runPosted meanwhile), or after two seconds.
        if (d.flushed >= static_cast<uint64_t>(static_cast<uint32_t>(seq)) || d.core == nullptr) {
          break;
        }
      }
      // Waits at most one second at a time, releasing the lock so the loop thread can handle the
      // server's answers.
      pw_thread_loop_timed_wait(d.loop, 1);
      // The loop signals on every event it handles while we wait.
    }
    d.disconnect();
  }
  pw_thread_loop_unlock(d.loop);
  // The thread is stopped before its sources and context are destroyed, so no callback runs on
  // freed objects.
  pw_thread_loop_stop(d.loop);
  pw_loop* l = pw_thread_loop_get_loop(d.loop);
  pw_loop_destroy_source(l, d.wake);
  pw_loop_destroy_source(l, d.retryTimer);
  pw_context_destroy(d.context);
  pw_thread_loop_destroy(d.loop);
}

void PipewireHeadsetSound::setEqualiser(std::optional<audio::BandGains> gains) {
  // nullopt turns the equaliser off, after which the default BandGains are sent. Clearing
  // gainsSent forces a send at the next reconcile that finds the filter node.
  impl_->post([d = impl_.get(), gains] {
    d->wanted = gains;
    d->gainsSent = false;
    d->reconcile();
  });
}

void PipewireHeadsetSound::setMicProcessing(audio::MicProcessing processing) {
  impl_->post([d = impl_.get(), processing] {
    d->wantedMic = processing;
    // The failure is cleared so that a module that failed before is tried again with the new
    // switches.
    d->micModuleFailure.clear();
    d->reconcile();
  });
}

audio::HostSoundState PipewireHeadsetSound::state() const {
  std::lock_guard lock(impl_->stateMutex);
  return impl_->published;
}

void PipewireHeadsetSound::setListener(std::function<void()> listener) {
  std::lock_guard lock(impl_->listenerMutex);
  impl_->listener = std::move(listener);
}

bool PipewireHeadsetSound::waitSettled(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->stateMutex);
  // Returns false when the timeout passes before the first sync round ends or before a missing
  // server has been reported.
  return impl_->stateChanged.wait_for(lock, timeout, [this] { return impl_->settled; });
}

bool PipewireHeadsetSound::flush(std::chrono::milliseconds timeout) {
  Impl* d = impl_.get();
  // The shared values outlive a wait that times out before the closure runs. The target stays
  // empty without a core, and flush then returns false.
  auto target = std::make_shared<std::optional<uint64_t>>();
  auto posted = std::make_shared<bool>(false);
  d->post([d, target, posted] {
    if (d->core != nullptr) {
      const int seq = pw_core_sync(d->core, PW_ID_CORE, 0);
      std::lock_guard lock(d->stateMutex);
      *target = static_cast<uint64_t>(static_cast<uint32_t>(seq));
    }
    std::lock_guard lock(d->stateMutex);
    *posted = true;
  });
  std::unique_lock lock(d->stateMutex);
  return d->stateChanged.wait_for(lock, timeout, [&] {
    // For example, if the sync gets sequence 7, the wait ends once flushed reaches 7, meaning
    // every request sent before the flush has been answered.
    return *posted && (!*target || d->flushed >= **target);
  }) && target->has_value();
}

std::optional<audio::BandGains> PipewireHeadsetSound::gains(std::chrono::milliseconds timeout) {
  Impl* d = impl_.get();
  auto asked = std::make_shared<bool>(false);
  d->post([d, asked] {
    bool reading = false;
    // Without a filter node or a core there is nothing to read, so readDone is set at once and the
    // result is nullopt.
    if (pw_node* node = d->filterNode(); node != nullptr && d->core != nullptr) {
      d->readEnum = pw_node_enum_params(node, 0, SPA_PARAM_Props, 0, UINT32_MAX, nullptr);
      // The enumeration's params arrive before this sync is done.
      d->readSync = pw_core_sync(d->core, PW_ID_CORE, 0);
      reading = true;
    }
    std::lock_guard lock(d->stateMutex);
    d->readGains.reset();
    d->readDone = !reading;
    *asked = true;
  });
  std::unique_lock lock(d->stateMutex);
  // A timeout gives nullopt, as does a reply that lacks some band's control.
  if (!d->stateChanged.wait_for(lock, timeout, [&] { return *asked && d->readDone; })) {
    return std::nullopt;
  }
  return d->readGains;
}

}  // namespace zr::platform::pipewire
