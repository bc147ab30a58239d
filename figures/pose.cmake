# Pose computation and the renderer's arithmetic are portable; drawing needs GDI.
target_sources(kv_figures_core PRIVATE Pose.cpp RenderGeom.cpp)
if(KV_WINDOWS)
  target_sources(kv_figures PRIVATE Render.cpp)
endif()
