# The title's sounds, made at data-build time into the install folder's
# audio/ (where the platform's audio finder looks first):
#   - letter voices: every speaker of speakers.txt says each letter's name
#     (Global_<speaker>_Ltr_<A..Z>.ogg, and Zed in UK English) and Bront, Fennet
#     and QF each letter's sound (Global_<speaker>_Snd_<letter><suffix>.ogg) from
#     the phonemes of letters.txt; espeak-ng speaks, sox trims and levels;
#   - the sound effects of effects.txt and the tunes of tunes.txt: sox synthesis;
#   - the letter songs Music_ZORVA_<A..Z>.ogg (and Zed): a tune with the letter's
#     name sung over it.
# Each file has its own rule and a recipe file holding its exact commands,
# rewritten only when they change: editing one line makes one file again.
#
# In: DEMO_OUT, ESPEAK_NG, SOX. Out: AUDIO_FILES (every file made).

set(AUDIO_SRC ${CMAKE_CURRENT_LIST_DIR})
set(AUDIO_OUT ${DEMO_OUT}/audio)
set(AUDIO_WORK ${CMAKE_CURRENT_BINARY_DIR}/audio)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  ${AUDIO_SRC}/speakers.txt ${AUDIO_SRC}/letters.txt ${AUDIO_SRC}/effects.txt ${AUDIO_SRC}/tunes.txt)
set(AUDIO_FILES)
set(AUDIO_RATE 22050)

# The folders the sounds go into, made once (the stamp lives inside the
# output folder, so a deleted folder is made again).
set(AUDIO_FOLDERS ${AUDIO_OUT}/.folders)
add_custom_command(OUTPUT ${AUDIO_FOLDERS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${AUDIO_OUT} ${AUDIO_WORK}/wav
  COMMAND ${CMAKE_COMMAND} -E touch ${AUDIO_FOLDERS}
  VERBATIM)

# One sound file: the commands (COMMAND ... COMMAND ...) that make
# ${AUDIO_OUT}/<name> from nothing but the recipe (and MORE files made by
# other rules, when given after MORE).
function(_audio_file name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MORE")
  set(commands ${arg_UNPARSED_ARGUMENTS})
  set(recipe ${AUDIO_WORK}/recipes/${name}.txt)
  string(REPLACE ";" " " text "${commands}")
  file(CONFIGURE OUTPUT ${recipe} CONTENT "${text}\n" @ONLY)
  add_custom_command(OUTPUT ${AUDIO_OUT}/${name}
    ${commands}
    DEPENDS ${recipe} ${AUDIO_FOLDERS} ${arg_MORE}
    VERBATIM)
  set(AUDIO_FILES ${AUDIO_FILES} ${AUDIO_OUT}/${name} PARENT_SCOPE)
endfunction()

# Speech into <name>: espeak-ng says TEXT (phonemes in [[ ]], SSML with -m),
# sox cuts the silence on both ends, levels it and writes the named format.
function(_audio_speech name voice pitch speed text)
  set(wav ${AUDIO_WORK}/wav/${name}.wav)
  _audio_file(${name}
    COMMAND ${ESPEAK_NG} -v ${voice} -p ${pitch} -s ${speed} -w ${wav} ${text}
    COMMAND ${SOX} ${wav} -r ${AUDIO_RATE} -c 1 ${AUDIO_OUT}/${name}
            silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse norm -1 pad 0.03 0.06)
  set(AUDIO_FILES ${AUDIO_FILES} PARENT_SCOPE)
endfunction()

# A note sequence ("C4/2 E4 - G4") as sox synth parts for OUT, beats at tempo.
function(_audio_notes out tempo instrument)
  set(parts)
  foreach(note IN LISTS ARGN)
    set(beats 1)
    if(note MATCHES "^([^/]+)/([0-9]+)$")
      set(note ${CMAKE_MATCH_1})
      set(beats ${CMAKE_MATCH_2})
    endif()
    math(EXPR samples "${beats} * 60 * ${AUDIO_RATE} / ${tempo}")
    if(parts)
      list(APPEND parts ":")
    endif()
    if(note STREQUAL "-")
      list(APPEND parts synth ${samples}s sine 0)
    else()
      list(APPEND parts synth ${samples}s ${instrument} ${note})
    endif()
  endforeach()
  set(${out} ${parts} PARENT_SCOPE)
endfunction()

# The commands that make a tune's melody and bass apart and mix them into
# OUT (work files beside WORK): notes "melody | bass", the mix's volumes, then
# the effects after the mix.
function(_audio_tune_commands var work out tempo notes melody_volume bass_volume)
  list(FIND notes "|" bar)
  list(SUBLIST notes 0 ${bar} melody)
  math(EXPR after "${bar} + 1")
  list(SUBLIST notes ${after} -1 bass)
  _audio_notes(melody_parts ${tempo} pluck ${melody})
  _audio_notes(bass_parts ${tempo} pluck ${bass})
  set(${var}
    COMMAND ${SOX} -G -n -r ${AUDIO_RATE} -c 1 ${work}.melody.wav ${melody_parts}
    COMMAND ${SOX} -G -n -r ${AUDIO_RATE} -c 1 ${work}.bass.wav ${bass_parts}
    COMMAND ${SOX} -G -m -v ${melody_volume} ${work}.melody.wav -v ${bass_volume} ${work}.bass.wav ${out} ${ARGN}
    PARENT_SCOPE)
endfunction()

# A tune into <name>, with some room.
function(_audio_tune name tempo)
  _audio_tune_commands(commands ${AUDIO_WORK}/wav/${name} ${AUDIO_OUT}/${name} ${tempo} "${ARGN}" 0.55 0.45
                       reverb 25 norm -4)
  _audio_file(${name} ${commands})
  set(AUDIO_FILES ${AUDIO_FILES} PARENT_SCOPE)
endfunction()

# ---- letter voices -------------------------------------------------------------
content_read_table(${AUDIO_SRC}/speakers.txt _speaker)
content_read_table(${AUDIO_SRC}/letters.txt _letter)
set(AUDIO_SOUND_SPEAKERS Bront Fennet QF)
foreach(n IN LISTS _speaker)
  list(GET _speaker_${n} 1 who)
  list(GET _speaker_${n} 2 us)
  list(GET _speaker_${n} 3 uk)
  list(GET _speaker_${n} 4 pitch)
  list(GET _speaker_${n} 5 speed)
  set(_voice_${who} ${us} ${uk} ${pitch} ${speed})
  foreach(l IN LISTS _letter)
    list(GET _letter_${l} 0 letter)
    list(GET _letter_${l} 1 suffix)
    list(GET _letter_${l} 2 phonemes)
    _audio_speech(Global_${who}_Ltr_${letter}.ogg ${us} ${pitch} ${speed} ${letter})
    if(who IN_LIST AUDIO_SOUND_SPEAKERS)
      _audio_speech(Global_${who}_Snd_${suffix}.ogg ${us} ${pitch} ${speed} "[[${phonemes}]]")
    endif()
  endforeach()
  _audio_speech(Global_${who}_Ltr_Zed.ogg ${uk} ${pitch} ${speed} Z)
endforeach()

# ---- sound effects ---------------------------------------------------------------
content_read_table(${AUDIO_SRC}/effects.txt _effect)
foreach(n IN LISTS _effect)
  list(GET _effect_${n} 0 name)
  list(SUBLIST _effect_${n} 1 -1 effects)
  _audio_file(${name} COMMAND ${SOX} -V1 -n -r ${AUDIO_RATE} -c 1 ${AUDIO_OUT}/${name} ${effects})
endforeach()

# ---- tunes and letter songs --------------------------------------------------------
content_read_table(${AUDIO_SRC}/tunes.txt _tune)
set(_song_steps5)
foreach(n IN LISTS _tune)
  list(GET _tune_${n} 0 kind)
  if(kind STREQUAL "tune")
    list(GET _tune_${n} 1 name)
    list(GET _tune_${n} 2 tempo)
    list(SUBLIST _tune_${n} 3 -1 notes)
    _audio_tune(${name} ${tempo} ${notes})
  elseif(kind STREQUAL "song-singer")
    list(GET _tune_${n} 1 _song_singer)
  elseif(kind STREQUAL "song-steps-5")
    list(SUBLIST _tune_${n} 1 -1 _song_steps5)
  elseif(kind STREQUAL "song-tempo")
    list(GET _tune_${n} 1 _song_tempo)
  elseif(kind STREQUAL "song")
    list(GET _tune_${n} 1 steps)
    list(SUBLIST _tune_${n} 2 -1 _song_notes_${steps})
  else()
    message(FATAL_ERROR "${AUDIO_SRC}/tunes.txt:${n}: unknown line '${kind}'")
  endif()
endforeach()

# The two song tunes (four and five steps), shared by every song.
foreach(steps 4 5)
  set(work ${AUDIO_WORK}/wav/song${steps})
  set(_song_tune_${steps} ${work}.tune.wav)
  _audio_tune_commands(commands ${work} ${work}.tune.wav ${_song_tempo} "${_song_notes_${steps}}" 0.5 0.4)
  string(REPLACE ";" " " text "${commands}")
  file(CONFIGURE OUTPUT ${work}.recipe.txt CONTENT "${text}\n" @ONLY)
  add_custom_command(OUTPUT ${work}.tune.wav ${commands}
    DEPENDS ${work}.recipe.txt ${AUDIO_FOLDERS}
    VERBATIM)
endforeach()

# A letter song: the name sung one step a note, each a little higher (SSML
# prosody), with a rest between so the steps fall near the beat, over the tune.
function(_audio_song name letter voice)
  set(steps 4)
  set(rises 0 26 50 100)
  if(letter IN_LIST _song_steps5)
    set(steps 5)
    set(rises 0 26 50 26 100)
  endif()
  list(GET _voice_${_song_singer} 2 pitch)
  list(GET _voice_${_song_singer} 3 speed)
  math(EXPR rest "60000 / ${_song_tempo} - 450")
  set(ssml "<speak>")
  foreach(r IN LISTS rises)
    string(APPEND ssml "<prosody pitch=\"+${r}%\">${letter}</prosody><break time=\"${rest}ms\"/>")
  endforeach()
  string(APPEND ssml "</speak>")
  set(voice_wav ${AUDIO_WORK}/wav/${name}.voice.wav)
  _audio_file(${name}
    COMMAND ${ESPEAK_NG} -m -v ${voice} -p ${pitch} -s ${speed} -w ${voice_wav} ${ssml}
    COMMAND ${SOX} -G -m -v 0.45 ${_song_tune_${steps}} -v 0.55 ${voice_wav} -r ${AUDIO_RATE} -c 1 ${AUDIO_OUT}/${name} norm -2
    MORE ${_song_tune_${steps}})
  set(AUDIO_FILES ${AUDIO_FILES} PARENT_SCOPE)
endfunction()

list(GET _voice_${_song_singer} 0 _song_us)
list(GET _voice_${_song_singer} 1 _song_uk)
foreach(l IN LISTS _letter)
  list(GET _letter_${l} 0 letter)
  _audio_song(Music_ZORVA_${letter}.ogg ${letter} ${_song_us})
endforeach()
_audio_song(Music_ZORVA_Zed.ogg Z ${_song_uk})
