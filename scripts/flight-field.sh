# Sourced by the measuring scripts: the flying field and the flight they fly.

# flight_field FLY DIR [SOUND]: the build's ready-to-fly folder FLY's
# archive and trainer in DIR, with a setup that flies with the keyboard and
# the sound choice SOUND (fm unless told; none or speaker).
flight_field() {
  cp "$1/skyrig.res" "$1/TRAINER.POL" "$1/TRAINER.FM" "$2/"
  (cd "$2" && "$1/../tests/soak/soak_script" keyboard 2 1 "${3:-fm}" && rm soak.txt)
}

# flight_script SECONDS: an input script of full throttle, a climb, then
# gentle turns left and right until Esc at SECONDS.
flight_script() {
  local end=$(($1 * 1000))
  printf 'at 200 key F4\nat 1500 key Down\nat 1600 key Down\nat 1700 key Down\n'
  for ((t = 4000; t < end; t += 3000)); do printf 'at %d key Left\nat %d key Right\n' "$t" $((t + 600)); done
  printf 'at %d key Esc\n' "$end"
}
