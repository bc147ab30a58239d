// Everything of the application framework in one include.
#pragma once

#include "framework/Application.h"
#include "framework/Collection.h"
#include "framework/ComControls.h"
#include "framework/Component.h"
#include "framework/Control.h"
#include "framework/Events.h"
#include "framework/Form.h"
#include "framework/FormReader.h"
#include "framework/Graphics.h"
#include "framework/Menus.h"
#include "framework/Messages.h"
#include "framework/Object.h"
#include "framework/StdControls.h"
#include "framework/Strings.h"
#include "framework/SysUtils.h"
#include "framework/Timer.h"
