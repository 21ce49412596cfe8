#include "platform/ReduceMotion.h"

// GIO's headers define macros Qt's headers use as names: this file is compiled on its own.
#include <gio/gio.h>

#include <memory>

namespace ploxen {

namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";
constexpr const char* kAnimationsKey = "enable-animations";

ReduceMotionSetting* testingSetting = nullptr;

}  // namespace

DesktopReduceMotionSetting::DesktopReduceMotionSetting()
{
    // GSettings aborts on a schema or key that is not installed: look both up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE) : nullptr;
    if (!schema)
        return;
    if (g_settings_schema_has_key(schema, kAnimationsKey)) {
        auto* settings = g_settings_new_full(schema, nullptr, nullptr);
        settings_ = settings;
        reduce_ = !g_settings_get_boolean(settings, kAnimationsKey);
        // Delivered from the main context, which Qt's event loop runs.
        g_signal_connect(settings, "changed::enable-animations", G_CALLBACK(&DesktopReduceMotionSetting::keyChanged), this);
    }
    g_settings_schema_unref(schema);
}

DesktopReduceMotionSetting::~DesktopReduceMotionSetting()
{
    if (settings_) {
        g_signal_handlers_disconnect_by_data(settings_, this);
        g_object_unref(settings_);
    }
}

void DesktopReduceMotionSetting::keyChanged(void* settings, const char*, void* self)
{
    auto* me = static_cast<DesktopReduceMotionSetting*>(self);
    const bool reduce = !g_settings_get_boolean(static_cast<GSettings*>(settings), kAnimationsKey);
    if (reduce == me->reduce_)
        return;
    me->reduce_ = reduce;
    Q_EMIT me->changed();
}

ReduceMotionSetting& desktopReduceMotion()
{
    if (testingSetting)
        return *testingSetting;
    static DesktopReduceMotionSetting desktop;
    return desktop;
}

void setDesktopReduceMotionForTesting(ReduceMotionSetting* setting)
{
    testingSetting = setting;
}

}  // namespace ploxen
