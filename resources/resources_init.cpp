/*
 * Registers the built-in pictures through a function outside any namespace, as Q_INIT_RESOURCE
 * requires.
 */
#include "resources_init.h"

#include <QtCore/QDir>

static void InitTessalResources() { Q_INIT_RESOURCE(tessal_resources); }

namespace tessal {
void InitResources() { InitTessalResources(); }
}
