# The automotive run: part of the automotive library (the window makes its run when it is made).
# Included by automotive/CMakeLists.txt, so the paths start at automotive/
target_sources(tarvo_automotive PRIVATE
  run/autorun.cpp run/autorun.h
  run/levelrules.cpp run/levelrules.h
  run/start.cpp
  run/sweep.cpp
  run/stripline.cpp
  run/levelling.cpp
  run/calibration.cpp
  run/calreport.cpp
  run/controls.cpp
  run/lockcontrols.cpp)
target_link_libraries(tarvo_automotive PUBLIC tarvo_windows)
