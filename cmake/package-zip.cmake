# Read by cpack for the zips. A zip keeps each file's time as a local
# date and time: packing in UTC makes the same zip in every time zone.
set(ENV{TZ} UTC0)
