// Every action of the engine, for code that builds sequences.
#pragma once

#include "engine/scene/CallFunc.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/FadeIn.h"
#include "engine/scene/FadeOut.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/Repeat.h"
#include "engine/scene/RepeatForever.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
