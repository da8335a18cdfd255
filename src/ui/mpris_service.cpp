// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mpris_service.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <gio/gio.h>

#include <wx/intl.h>
#include <wx/log.h>

namespace {
// Desktops find players by the org.mpris.MediaPlayer2. prefix, so only the last part is the
// player's own to choose.
constexpr const char* busName = "org.mpris.MediaPlayer2.quenvale";
constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* trackPathPrefix = "/org/quenvale/Quenvale/ambience/";

// GDBus checks incoming calls against this description before a handler runs: the method's
// arguments, and a property's access and type. Each property listed here needs an answer in
// propertyValue, and each writable one must be a double, since setProperty reads nothing else.
// Position is marked as sending no change signal, and refresh accordingly leaves it out.
constexpr const char* introspectionXml = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek">
      <arg name="Offset" type="x" direction="in"/>
    </method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri">
      <arg name="Uri" type="s" direction="in"/>
    </method>
    <signal name="Seeked">
      <arg name="Position" type="x"/>
    </signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read">
      <annotation name="org.freedesktop.DBus.Property.EmitsChangedSignal" value="false"/>
    </property>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// Strings allocated by GLib must go back through g_free, not delete.
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using OwnedChars = std::unique_ptr<char, GFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// A node description is not a GObject: it has a reference count and an unref call of its own.
struct NodeInfoUnref {
    void operator()(GDBusNodeInfo* node) const { g_dbus_node_info_unref(node); }
};

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

// The session bus's address: the environment's, else the user's bus socket.
// GIO's own look-up would go on to start a bus through dbus-launch on a bare
// X display; a player has no business starting one.
std::optional<std::string> sessionBusAddress()
{
    // A variable that is set but empty counts as not set, here and for the runtime directory
    // below.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    const char* runtimeDir = g_getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir || !*runtimeDir)
        return std::nullopt;
    const OwnedChars socket(g_build_filename(runtimeDir, "bus", nullptr));
    if (!g_file_test(socket.get(), G_FILE_TEST_EXISTS))
        return std::nullopt;
    // Characters with a meaning in a D-Bus address, such as a comma, must be escaped in the path.
    // With XDG_RUNTIME_DIR at /run/user/1000 the result is unix:path=/run/user/1000/bus.
    const OwnedChars escaped(g_dbus_address_escape_value(socket.get()));
    return std::string("unix:path=") + escaped.get();
}

// One line on the log, whatever the text holds.
void warnInOneLine(wxString text)
{
    text.Replace("\n", " ");
    // The text goes in as an argument, not as the format, so a percent sign in an error message is
    // printed as it stands.
    wxLogWarning("%s", text);
}

// A picture as a file URL, or nothing when there is no such file.
std::string fileUrl(const std::string& path)
{
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
        return {};
    // A file URL needs an absolute path; a relative one is resolved against the current directory.
    const OwnedChars absolute(g_canonicalize_filename(path.c_str(), nullptr));
    const OwnedChars url(g_filename_to_uri(absolute.get(), nullptr, nullptr));
    // The conversion gives null when it fails. The empty string then makes metadata leave the
    // picture out, as it does for a missing file.
    return url ? url.get() : "";
}

// Paused is never reported: the player has only two states, and a Pause call stops it.
const char* statusName(PlaybackStatus status)
{
    switch (status) {
    case PlaybackStatus::Playing:
        return "Playing";
    case PlaybackStatus::Stopped:
        break;
    }
    return "Stopped";
}

// Builds the a{sv} dictionary as a floating value. Without a track it is empty, but still a valid
// value of its type, so Metadata can be answered at any time.
GVariant* metadata(const std::optional<MprisTrack>& track)
{
    GVariantBuilder entries;
    g_variant_builder_init(&entries, G_VARIANT_TYPE_VARDICT);
    if (track) {
        // An index of 12 gives /org/quenvale/Quenvale/ambience/12. The index is used rather than
        // the title because an object path allows only letters, digits and underscores between its
        // slashes.
        const std::string id = trackPathPrefix + std::to_string(track->index);
        g_variant_builder_add(&entries, "{sv}", "mpris:trackid", g_variant_new_object_path(id.c_str()));
        g_variant_builder_add(&entries, "{sv}", "xesam:title", g_variant_new_string(track->title.c_str()));
        const std::string art = fileUrl(track->picturePath);
        if (!art.empty())
            g_variant_builder_add(&entries, "{sv}", "mpris:artUrl", g_variant_new_string(art.c_str()));
    }
    return g_variant_builder_end(&entries);
}

// A property of either interface (no name is in both), as a floating value;
// null for a name neither has.
GVariant* propertyValue(std::string_view name, const MprisState& state)
{
    // The name is a string_view, so these comparisons look at the characters, not at the pointers.
    for (const char* yes : {"CanQuit", "CanRaise", "CanGoNext", "CanGoPrevious", "CanControl"})
        if (name == yes)
            return g_variant_new_boolean(TRUE);
    // Nothing to play or pause until an ambience is loaded.
    if (name == "CanPlay" || name == "CanPause")
        return g_variant_new_boolean(state.canPlay);
    for (const char* no : {"HasTrackList", "CanSeek"})
        if (name == no)
            return g_variant_new_boolean(FALSE);
    // Equal minimum and maximum rates tell a client that the speed cannot be changed.
    for (const char* one : {"Rate", "MinimumRate", "MaximumRate"})
        if (name == one)
            return g_variant_new_double(1.0);
    if (name == "Identity")
        return g_variant_new_string("Quenvale");
    if (name == "DesktopEntry")
        return g_variant_new_string("org.quenvale.Quenvale");
    // Both are empty arrays of strings: with a length of 0, the null pointer is not read.
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes")
        return g_variant_new_strv(nullptr, 0);
    if (name == "PlaybackStatus")
        return g_variant_new_string(statusName(state.status));
    if (name == "Metadata")
        return metadata(state.track);
    if (name == "Volume")
        return g_variant_new_double(state.volume);
    // An ambience has no timeline: it is always at its start.
    if (name == "Position")
        return g_variant_new_int64(0);
    return nullptr;
}
}

// The service's hold on the bus, given up in reverse: the name, the object,
// then the connection.
struct MprisService::Bus {
    explicit Bus(GDBusConnection* connection) : connection(connection) {}
    // The name goes first so that clients stop finding the player, then the objects, whose
    // handlers hold a pointer to the service. The connection must still be open for both steps,
    // and is closed last.
    ~Bus()
    {
        if (nameOwner)
            g_bus_unown_name(nameOwner);
        for (guint id : registrations)
            g_dbus_connection_unregister_object(connection.get(), id);
        // The last reply (a Quit's) goes out before the process may end.
        g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }
    // A copy would give up the same name and registrations a second time.
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Declared first, so released last, after the members that depend on it. The destructor body
    // has closed it by then; this drops the reference.
    std::unique_ptr<GDBusConnection, ObjectUnref> connection;
    std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node;
    std::vector<guint> registrations;
    // GLib's identifier for the claim on the name. It stays 0 when construction stops before the
    // name is asked for, and the destructor then has nothing to give up.
    guint nameOwner = 0;
};

// Static functions with the signatures GDBus expects; each gets the service back from its data
// pointer. GDBus calls them through the main context that was the thread's default when they were
// registered, so that context's loop must run for calls to be answered.
struct MprisService::Handlers {
    static void callMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant*, GDBusMethodInvocation* invocation, gpointer data)
    {
        // Every call is answered once, with an empty reply, after the player has acted. So quit()
        // has to return for its caller to get the reply. PlayPause decides by the player's state
        // at that moment: stop when playing, otherwise play.
        MprisPlayer& player = static_cast<MprisService*>(data)->player;
        const std::string_view name = method;
        if (name == "Raise")
            player.raise();
        else if (name == "Quit")
            player.quit();
        else if (name == "Play")
            player.play();
        else if (name == "Pause" || name == "Stop")
            player.stop();
        else if (name == "PlayPause" && player.state().status == PlaybackStatus::Playing)
            player.stop();
        else if (name == "PlayPause")
            player.play();
        else if (name == "Next")
            player.next();
        else if (name == "Previous")
            player.previous();
        // Seek, SetPosition and OpenUri do nothing: an ambience has no
        // timeline, and the player opens only its own catalogue.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer data)
    {
        // The state is asked of the player afresh, not taken from `sent`, so a reader gets the
        // current value even before refresh has announced it.
        GVariant* value = propertyValue(name, static_cast<MprisService*>(data)->player.state());
        // A null result must come with an error set, which GDBus sends to the caller.
        if (!value)
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
        return value;
    }

    // The bus has already checked that the property is writable and of its type.
    static gboolean setProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                GVariant* value, GError** error, gpointer data)
    {
        MprisPlayer& player = static_cast<MprisService*>(data)->player;
        const double number = g_variant_get_double(value);
        // This must come before the clamp: a NaN compares false with both bounds and would pass
        // through it unchanged.
        if (!std::isfinite(number)) {
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "%s must be a finite number", name);
            return FALSE;
        }
        // A volume of 1.7 becomes 1.0 and one of -0.2 becomes 0.0. A volume of 0 only silences the
        // player; the stop below is for Rate. Any other rate is accepted and ignored.
        if (std::string_view(name) == "Volume")
            player.setVolume(std::clamp(number, 0.0, 1.0));
        // The player has one speed; a rate of 0 asks it to pause.
        else if (number == 0.0)
            player.stop();
        return TRUE;
    }

    // GLib calls this both when the name cannot be had at the start and when it is lost later, and
    // the state of the connection tells a closed bus from another owner. Only the first loss is
    // reported.
    static void nameLost(GDBusConnection* connection, const gchar*, gpointer data)
    {
        auto* service = static_cast<MprisService*>(data);
        if (service->lossReported)
            return;
        service->lossReported = true;
        if (g_dbus_connection_is_closed(connection))
            warnInOneLine(wxGetTranslation("the session bus has gone: no more media keys or desktop player controls"));
        else
            warnInOneLine(wxString::Format(
                wxGetTranslation("%s belongs to another player (another Quenvale?): the media keys go to it"),
                busName));
    }
};

// The service works without a bus: each early return leaves `bus` empty and the player goes on
// without media controls. The player's state is read here already, as the starting point refresh
// compares with, so the player must be able to answer before the service is built.
MprisService::MprisService(MprisPlayer& player) : player(player), sent(player.state())
{
    const std::optional<std::string> address = sessionBusAddress();
    if (!address) {
        warnInOneLine(wxGetTranslation(
            "no session bus (DBUS_SESSION_BUS_ADDRESS is not set): no media keys or desktop player controls"));
        return;
    }
    GError* failure = nullptr;
    // A private connection to the address found above. Unlike a shared one from g_bus_get_sync, it
    // is this object's to close. The message bus flag makes GIO say hello to the bus, without
    // which the connection gets no unique name and cannot own one.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    OwnedError error(failure);
    if (!connection) {
        warnInOneLine(wxString::Format(
            wxGetTranslation("cannot reach the session bus (%s): no media keys or desktop player controls"),
            wxString::FromUTF8(error->message)));
        return;
    }
    // From here on, leaving the constructor closes the connection and withdraws whatever was
    // registered.
    auto held = std::make_unique<Bus>(connection);

    held->node.reset(g_dbus_node_info_new_for_xml(introspectionXml, nullptr));
    // One table serves both interfaces, which is why the handlers go by method or property name
    // alone. The braces set the rest of the table to zero.
    static const GDBusInterfaceVTable calls = [] {
        GDBusInterfaceVTable table{};
        table.method_call = &Handlers::callMethod;
        table.get_property = &Handlers::getProperty;
        table.set_property = &Handlers::setProperty;
        return table;
    }();
    // The list ends with a null pointer. Both interfaces are registered at the same object path,
    // as MPRIS requires.
    for (GDBusInterfaceInfo** interface = held->node->interfaces; *interface; ++interface) {
        // GLib expects the error pointer to be null before each call; the last value belongs to
        // `error`.
        failure = nullptr;
        const guint id = g_dbus_connection_register_object(connection, objectPath, *interface, &calls, this,
                                                           nullptr, &failure);
        error.reset(failure);
        if (!id) {
            warnInOneLine(wxString::Format(wxGetTranslation("cannot serve the media controls on the session bus (%s)"),
                                      wxString::FromUTF8(error->message)));
            // Dropping `held` also unregisters an interface that an earlier round registered, so
            // the player is never half served.
            return;
        }
        held->registrations.push_back(id);
    }
    // Without a second instance, the name is ours at once; with one, it
    // waits in the bus's queue and comes to us when the other one ends.
    held->nameOwner = g_bus_own_name_on_connection(connection, busName, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                                   &Handlers::nameLost, this, nullptr);
    // Stored only once everything is registered and the name asked for, so a filled `bus` means a
    // complete service to refresh.
    bus = std::move(held);
}

// Defined here because destroying `bus` needs the full definition of Bus, which this file gives.
MprisService::~MprisService() = default;

// Compares the player's state with the one last seen and announces the differences in a single
// signal. If playback stops and the volume goes from 0.5 to 0.8 between two calls, one signal
// carries PlaybackStatus and Volume. With no difference, nothing is sent.
void MprisService::refresh()
{
    const MprisState now = player.state();
    std::vector<const char*> changed;
    if (now.status != sent.status)
        changed.push_back("PlaybackStatus");
    // Both properties are answered from canPlay, so they change together.
    if (now.canPlay != sent.canPlay) {
        changed.push_back("CanPlay");
        changed.push_back("CanPause");
    }
    if (now.track != sent.track)
        changed.push_back("Metadata");
    if (now.volume != sent.volume)
        changed.push_back("Volume");
    // Updated even without a bus or a change, so that each call compares with the one before it.
    sent = now;
    if (!bus || changed.empty())
        return;

    GVariantBuilder values;
    g_variant_builder_init(&values, G_VARIANT_TYPE_VARDICT);
    // The values come from the same snapshot that was compared, so the signal agrees with `sent`.
    // The builder takes over each floating value.
    for (const char* name : changed)
        g_variant_builder_add(&values, "{sv}", name, propertyValue(name, now));
    // With no destination given, the signal goes to every listener. Only the player interface is
    // named, since all the properties that can change belong to it. The last array, of properties
    // changed without a value, is empty because every new value is sent along.
    g_dbus_connection_emit_signal(bus->connection.get(), nullptr, objectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(sa{sv}@as)", playerInterface, &values, g_variant_new_strv(nullptr, 0)),
                                  nullptr);
}
