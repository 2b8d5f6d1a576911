#!/usr/bin/env bash
# A plain shell watchdog, for comparison with Tolvane: every 10 seconds it
# looks each title up with xdotool, starts the program of a title that is
# missing and polls until its window is there.
#   bench/shell_watchdog.sh SETTINGS LOG
# SETTINGS holds TITLE= and PROGRAM= lines as tolvane.ini does; a PROGRAM=
# value is run by sh. LOG gets "hh:mm.ss -> message" lines as Tolvane.log.
set -u
settings=$1
log=$2

titles=()
programs=()
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  case $line in
    [Tt][Ii][Tt][Ll][Ee]=*) titles+=("${line#*=}"); programs+=("") ;;
    [Pp][Rr][Oo][Gg][Rr][Aa][Mm]=*) programs[${#programs[@]}-1]=${line#*=} ;;
  esac
done <"$settings"

say() { printf '%(%H:%M.%S)T -> %s\n' -1 "$1" >>"$log"; }

# xdotool matches a regular expression, case ignored; anchored, it matches
# the whole caption.
present() { xdotool search --name "^$1\$" >/dev/null 2>&1; }

say "Started"
while :; do
  for i in "${!titles[@]}"; do
    title=${titles[$i]}
    present "$title" && continue
    say "Restarting $title"
    setsid sh -c "${programs[$i]}" </dev/null >/dev/null 2>&1 &
    until present "$title"; do sleep 0.05; done
    say "Restarted $title"
  done
  sleep 10
done
